# What the Debian package holds beside the programs: the copyright, the changelog and the
# manual pages in /usr/share/doc and /usr/share/man, and what desktops and software centres
# read: the AppStream component and the MIME type of the key images, which the desktop
# entry opens. Debian wants the changelog and the manual pages compressed with gzip -9n (no
# name nor time stamp in the header, so that two builds give the same package).
find_program(OSTREVIK_GZIP gzip REQUIRED)

set(linux_dir ${CMAKE_SOURCE_DIR}/packaging/linux)
set(compressed_dir ${CMAKE_BINARY_DIR}/packaging/linux)

# Compresses SOURCE (relative to packaging/linux) into the build, its path into OUT.
function(ostrevik_compress source out)
  get_filename_component(name ${source} NAME)
  set(copy ${compressed_dir}/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${linux_dir}/${source} ${copy}
                     COMMAND ${OSTREVIK_GZIP} -9nf ${copy}
                     DEPENDS ${linux_dir}/${source} VERBATIM)
  set(${out} ${copy}.gz PARENT_SCOPE)
endfunction()

ostrevik_compress(changelog changelog)
install(FILES ${linux_dir}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrevik)
set(compressed ${changelog})
foreach(program ostrevik ostrevik-dump usi-sim)
  if(TARGET ${program})
    ostrevik_compress(man/${program}.1 manual)
    install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    list(APPEND compressed ${manual})
  endif()
endforeach()
add_custom_target(linux_package_documents ALL DEPENDS ${compressed})

# CPack strips the programs with a plain strip, which keeps the compilers' version notes in
# .comment; Debian's own packages go without them (dh_strip drops the section).
foreach(program ostrevik ostrevik-dump usi-sim)
  if(TARGET ${program})
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                            \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
                  endif()")
  endif()
endforeach()

if(TARGET ostrevik)
  install(FILES ${linux_dir}/invalid.ostrevik.ostrevik.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${linux_dir}/ostrevik-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ostrevik.xml)
endif()
install(FILES ${linux_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ostrevik)
