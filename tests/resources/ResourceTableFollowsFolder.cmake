# The resource table follows the folder: a scratch project embeds a scratch copy of resources/
# with the real resources/CMakeLists.txt, and after a file is removed, added or changed the
# next build's table holds exactly the folder's files.
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> [-DGENERATOR=Ninja] -P this file

if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(project ${WORK_DIR}/project)
set(build ${WORK_DIR}/build)
file(MAKE_DIRECTORY ${project}/resources)
file(COPY ${SOURCE_DIR}/resources/CMakeLists.txt DESTINATION ${project}/resources)
file(WRITE ${project}/resources/first.wav "one")
file(WRITE ${project}/resources/second.bmp "two")
file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(follows_folder CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(hx_platform STATIC)
target_include_directories(hx_platform PRIVATE ${SOURCE_DIR})
add_subdirectory(resources)
")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed:\n${out}")
  endif()
endfunction()

# build_and_expect(PRESENT names... ABSENT names...)
function(build_and_expect)
  cmake_parse_arguments(E "" "" "PRESENT;ABSENT" ${ARGN})
  run(${CMAKE_COMMAND} --build ${build})
  file(READ ${build}/generated/HelixmereResources.cpp table)
  foreach(name IN LISTS E_PRESENT)
    if(NOT table MATCHES "\"${name}\"")
      message(FATAL_ERROR "${name} is in the folder but not in the table")
    endif()
  endforeach()
  foreach(name IN LISTS E_ABSENT)
    if(table MATCHES "\"${name}\"")
      message(FATAL_ERROR "${name} left the folder but stayed in the table")
    endif()
  endforeach()
endfunction()

run(${CMAKE_COMMAND} -S ${project} -B ${build} -G ${GENERATOR})
build_and_expect(PRESENT first.wav second.bmp)

file(REMOVE ${project}/resources/second.bmp)
build_and_expect(PRESENT first.wav ABSENT second.bmp)

file(WRITE ${project}/resources/third.mid "three")
build_and_expect(PRESENT first.wav third.mid ABSENT second.bmp)

# A changed file is embedded again: its bytes ("four" = 66 6f 75 72) show in the table.
file(WRITE ${project}/resources/first.wav "four")
build_and_expect(PRESENT first.wav third.mid)
file(READ ${build}/generated/HelixmereResources.cpp table)
if(NOT table MATCHES "0x66,0x6f,0x75,0x72")
  message(FATAL_ERROR "first.wav changed but its old bytes stayed in the table")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
