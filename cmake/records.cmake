# Turns the schemas into structs and field tables under generated/. See docs/records.md.

kest_library(kest_recordgen tools/recordgen)
kest_program(kest-recordgen tools/recordgen/main.cpp)
target_link_libraries(kest-recordgen PRIVATE kest_recordgen)

set(KEST_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(all_schemas)
foreach(folder src/protocol src/tables server tests)
  cmake_path(GET folder FILENAME area)
  file(GLOB_RECURSE schemas CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${folder}/*.schema)
  list(APPEND all_schemas ${schemas})

  list(TRANSFORM schemas REPLACE "^src/" "")
  list(TRANSFORM schemas REPLACE "\\.schema$" ".h" OUTPUT_VARIABLE headers)
  list(TRANSFORM schemas REPLACE "[^/]+$" "field_tables.cpp" OUTPUT_VARIABLE tables)
  list(REMOVE_DUPLICATES tables)
  set(KEST_RECORDS_${area} ${headers} ${tables} ${area}/fwd.h ${area}/catalog.h ${area}/catalog.cpp)
  list(TRANSFORM KEST_RECORDS_${area} PREPEND ${KEST_GENERATED}/)
  list(APPEND all_outputs ${KEST_RECORDS_${area}})
endforeach()

add_custom_command(OUTPUT ${all_outputs} COMMAND kest-recordgen ${KEST_GENERATED} ${all_schemas}
                   DEPENDS kest-recordgen ${all_schemas} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                   COMMENT "Generating the records")
add_custom_target(kest_records DEPENDS ${all_outputs})

# kest_add_records(TARGET AREA): compiles the field tables of that area into the target.
function(kest_add_records target area)
  target_sources(${target} PRIVATE ${KEST_RECORDS_${area}})
  add_dependencies(${target} kest_records)
endfunction()
