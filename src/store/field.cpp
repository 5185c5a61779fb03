#include "store/field.h"

#include "platform/cp437.h"

namespace orvex::store {

int RecordLayout::find(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (cp437::iequals(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace orvex::store
