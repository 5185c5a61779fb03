// program_entry() lives in src/frame/program_entry.cpp; this unit stays only
// because the build names it explicitly.
