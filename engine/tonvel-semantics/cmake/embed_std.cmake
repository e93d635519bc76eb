# Writes a C++ source holding the standard modules' texts as byte arrays, so
# that no character of the texts can end or break a string literal.
#
# Run as: cmake -DOUT=<file.cpp> -DSTD_DIR=<StandardLibrary/std> -P embed_std.cmake

set(modules music instruments effects)
set(body "// Generated from StandardLibrary/std by embed_std.cmake; do not edit.\n")
string(APPEND body "#include \"tonvel_semantics/std_modules.hpp\"\n\n")
string(APPEND body "namespace tonvel_semantics::modules {\nnamespace {\n\n")
foreach(m IN LISTS modules)
  file(READ "${STD_DIR}/${m}.tonvel" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the array into lines of 16 bytes to keep the file readable.
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen)
  string(REGEX REPLACE "(${sixteen})" "\\1\n  " bytes "${bytes}")
  string(APPEND body "const unsigned char k_${m}[${size} + 1] = {\n  ${bytes}0x00};\n\n")
  set(size_${m} ${size})
endforeach()
string(APPEND body "}  // namespace\n\n")
string(APPEND body "const std::array<StandardModule, 3>& standard_modules() {\n")
string(APPEND body "  static const std::array<StandardModule, 3> table{{\n")
foreach(m IN LISTS modules)
  string(APPEND body "      {\"std.${m}\", std::string_view(reinterpret_cast<const char*>(k_${m}), ${size_${m}})},\n")
endforeach()
string(APPEND body "  }};\n  return table;\n}\n\n}  // namespace tonvel_semantics::modules\n")

# Only touch the output when it changes, so that builds stay incremental.
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL body)
  file(WRITE "${OUT}" "${body}")
endif()
