# Writes OUTPUT, a C++ source holding the files of FILES (separated by "|") as the
# table `<TABLE>EmbeddedResources` (TABLE: Quenby unless given) of
# platform::EmbeddedResource entries, so that the program still has its resources when
# it is moved away from them.
if(NOT TABLE)
  set(TABLE Quenby)
endif()
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  file(READ "${file}" hex HEX)
  if(hex STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  get_filename_component(name "${file}" NAME)
  string(APPEND arrays "const unsigned char kFile${index}[] = {${hex}};\n")
  string(APPEND entries "    {\"${name}\", kFile${index}, sizeof kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Generated from the resource folder at build time; do not edit.\n"
  "#include \"platform/foundation/Bundle.h\"\n\n"
  "namespace {\n${arrays}} // namespace\n\n"
  "extern const platform::EmbeddedResource ${TABLE}EmbeddedResources[] = {\n${entries}};\n"
  "extern const std::size_t ${TABLE}EmbeddedResourceCount = ${index};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
