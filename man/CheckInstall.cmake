# Installs the build into a scratch prefix and reads the manual page back through man
# (groff's own warnings are tested page by page).
# Arguments: -DBUILD_DIR=... -DPREFIX=... -DMAN=... (MAN may be empty).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file share/man/man1/discplan-calc.1.gz share/man/man1/rangesum.1.gz
             share/bash-completion/completions/discplan-calc)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANPATH=${PREFIX}/share/man MANWIDTH=80
                          ${MAN} -P cat discplan-calc
                  RESULT_VARIABLE shown OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT shown EQUAL 0 OR NOT page MATCHES "--solve")
    message(FATAL_ERROR "man discplan-calc: ${shown} ${warnings}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
