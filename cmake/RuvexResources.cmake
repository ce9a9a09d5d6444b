# Files carried inside a library: ruvex_resource(<target> <resource name> <file>)
# compiles <file> into <target> as the function
#   std::string_view RuvexResource_<name as a C identifier>()
# which returns the file's bytes exactly.
function(ruvex_resource target name file)
  string(MAKE_C_IDENTIFIER "${name}" id)
  get_filename_component(input "${file}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/resources/${id}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${output}" "-DID=${id}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
