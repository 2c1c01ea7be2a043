# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the programs: every destination relative to the prefix, each program with its
# manual page made from its --help and --version, so that the two never disagree.
#
# The components: "cli" holds what a cluster's nodes need (no Qt), "desktop" the window
# programs, their menu entries, icons, file types and AppStream metainfo.

find_program(OSTREL_HELP2MAN help2man)
if(OSTREL_MANPAGES AND NOT OSTREL_HELP2MAN)
  message(FATAL_ERROR "The manual pages are made with help2man: install it (apt-get install help2man) "
                      "or configure with -DOSTREL_MANPAGES=OFF")
endif()

# ostrel_install_program(TARGET COMPONENT "what it does, for the manual page's NAME line")
function(ostrel_install_program target component summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(NOT OSTREL_MANPAGES)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${OSTREL_HELP2MAN} --no-info --section=1 --source=Ostrel "--name=${summary}"
            --output=${page} $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${target}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-manual-page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
