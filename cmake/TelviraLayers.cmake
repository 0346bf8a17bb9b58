# The layers of the program, one static library per source folder, in dependency order.
#
# telvira_layer(NAME BELOW lower...) makes the library telvira_NAME for src/NAME, linked to the
# layers below it. Its sources see only their own folder and those layers: each layer compiles
# against an include folder of its own in the build tree (layers/NAME) that holds links to
# exactly these folders. An include of a higher layer's header, or a cycle, fails to compile
# ("fatal error: push/phone_exchange.h: No such file or directory").
function(telvira_layer_view name)
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  set(TELVIRA_VIEW ${view} PARENT_SCOPE)
endfunction()

function(telvira_layer name)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  telvira_layer_view(${name} ${name} ${LAYER_BELOW})
  add_library(telvira_${name} STATIC)
  target_include_directories(telvira_${name} PRIVATE ${TELVIRA_VIEW})
  foreach(lower ${LAYER_BELOW})
    target_link_libraries(telvira_${name} PUBLIC telvira_${lower})
  endforeach()
endfunction()

# A program or window library on top of the given layers sees exactly those folders too
# (through an include folder of its own, layers/TARGET).
function(telvira_sees target)
  telvira_layer_view(${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${TELVIRA_VIEW})
endfunction()
