cmake_minimum_required(VERSION 3.24)
# Dependencies point one way:
#   platform <- config, network, speedtest, helpers <- views <- app
#   and the measuring process (engine) on top of speedtest, config, platform;
#   nothing of the program's depends on it; the connectivity probe (probe)
#   uses the exchange in helpers only
# (among the domain folders: speedtest may use network, both may use helpers)
# Fails, naming the file and the include, when a unit folder includes a
# header from a folder it may not depend on.
# Run as: cmake -DSOURCE_DIR=<repository> -P layering.cmake
set(allowed_platform platform)
set(allowed_config config platform)
set(allowed_network network helpers config platform)
set(allowed_speedtest speedtest network helpers config platform)
set(allowed_helpers helpers config platform)
set(allowed_views views helpers network speedtest config platform)
set(allowed_engine engine speedtest network helpers config platform)
set(allowed_probe probe helpers)
set(folders platform config network speedtest helpers views engine probe)

set(violations "")
foreach(folder IN LISTS folders)
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([A-Za-z0-9_]+)/.*$" "\\1" target "${line}")
      if(NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        string(APPEND violations "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the direction of the dependencies:\n${violations}")
endif()
