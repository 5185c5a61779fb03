#pragma once
// Tables created from a description: the structure-description table (one
// record per field: FIELD_NAME C 10, FIELD_TYPE C 1, FIELD_LEN N 3,
// FIELD_DEC N 3), a table made from one, and the definition texts of
// O5DCREATE ("AAZEILE,C,70.0;ALFDNR,N,4.0").
#include <string>
#include <string_view>
#include <vector>

#include "store/dbf_table.h"
#include "store/work_areas.h"

namespace orvex::store {

// The four fields of a structure-description table.
std::vector<FieldSpec> structure_fields();

// Creates an empty structure-description table and opens it in the
// selected area (closing what was open there).
void create_structure_table(WorkAreas& areas, const std::string& dos_name);

// Creates a table from a structure-description table: one field per
// (visible) record, in record order.  A character field's width is
// FIELD_LEN + 256 * FIELD_DEC.  The selected area is closed first and holds
// the new table afterwards.
void create_from_structure(WorkAreas& areas, const std::string& dos_name,
                           const std::string& structure_dos_name);

// Writes the structure of the selected area's table into a new
// structure-description table (closed afterwards); the inverse of the above.
void copy_structure_extended(WorkAreas& areas, const std::string& dos_name);

// The definition text cut into fields: upper-cased, split at blanks and
// punctuation (",", ".", ";" and the like; "_" belongs to names), every four
// tokens one field (name, type, width, decimals).  A last group of three
// tokens has no decimals; fewer throws DbError("invalid field definition").
std::vector<FieldSpec> parse_field_definitions(std::string_view text);

// O5DCREATE: closes the selected area, writes the definitions into a
// structure-description table at `temp_name` (a new empty temporary file),
// creates the table at `dos_name` from it, leaves the new table open in the
// selected area and deletes the temporary description.
void o5dcreate(WorkAreas& areas, const std::string& dos_name, std::string_view definition,
               const std::string& temp_name);

}  // namespace orvex::store
