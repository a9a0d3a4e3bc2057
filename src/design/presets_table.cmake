# Writes OUT, the C++ table of the presets in DIR/*.json (name order), each
# file's text built in as it stands.
file(GLOB files ${DIR}/*.json)
list(SORT files)
set(body "")
foreach(f ${files})
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} text)
  string(APPEND body "    {\"${name}\", R\"preset(${text})preset\"},\n")
endforeach()
file(WRITE ${OUT}.new "// Made by src/design/presets_table.cmake from data/presets/*.json.\n#include \"design/presets.h\"\n\nnamespace zolvo {\n\nstd::span<const Preset> BuiltInPresets() {\n  static const Preset presets[] = {\n${body}  };\n  return presets;\n}\n\n} // namespace zolvo\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
