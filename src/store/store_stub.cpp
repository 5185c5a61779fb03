namespace orvex::store { int store_library_anchor = 0; }
