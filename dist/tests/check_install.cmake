# Installs the build into PREFIX and checks the layout. Run by CTest as a script.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()

set(expected
  bin/libStelcore250.so bin/kaxreg
  BoxLib/StdPerspectiveSceneBox.so BoxLib/PlainStage.so BoxLib/ParallelStage.so BoxLib/HostedStage.so
  BoxLib/_boxname.txt Lib/Rasterkit.so Lib/IO/KasFilter.so Help/vistadoc.pdf Lulospin)
if(WITH_EDITOR)
  list(APPEND expected bin/Lulospin)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing from the install folder: ${f}")
  endif()
endforeach()

# The plug-ins and filters are loaded by path: each must find its libraries from where it lies.
file(GLOB_RECURSE libraries ${PREFIX}/*.so)
foreach(lib ${libraries})
  execute_process(COMMAND ldd ${lib} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(out MATCHES "not found")
    message(FATAL_ERROR "${lib} misses a library:\n${out}")
  endif()
  # Nothing installed may reach into the build tree.
  if(out MATCHES "${BUILD_DIR}/stage/")
    message(FATAL_ERROR "${lib} links from the build tree:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
