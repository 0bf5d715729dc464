# cmake -DNM=nm -DDLLTOOL=dlltool -DIMPORT_LIB=libX.a -DDLL=X.dll -DOUT=libX.a -P DelayImportLib.cmake
#
# Writes OUT, a delay-load import library for DLL with every function that
# the MinGW-w64 import library IMPORT_LIB declares: the DLL is then loaded
# at its first call instead of by the loader at process start.
execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${IMPORT_LIB} failed")
endif()
# i686 stdcall imports: "__imp__Name@N".  The DLL exports "Name" (-k).
string(REGEX MATCHALL "__imp__[A-Za-z0-9_]+@[0-9]+" imports "${symbols}")
list(REMOVE_DUPLICATES imports)
if(NOT imports)
  message(FATAL_ERROR "no stdcall imports found in ${IMPORT_LIB}")
endif()
set(def "LIBRARY ${DLL}\nEXPORTS\n")
foreach(symbol IN LISTS imports)
  string(REGEX REPLACE "^__imp__" "" name "${symbol}")
  string(APPEND def "${name}\n")
endforeach()
file(WRITE ${OUT}.def "${def}")
execute_process(COMMAND ${DLLTOOL} -k --input-def ${OUT}.def --dllname ${DLL}
                        --output-delaylib ${OUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} could not write ${OUT}")
endif()
