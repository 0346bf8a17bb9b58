# What `cmake --install` puts where, and the two Debian packages that CPack builds from it
# (`make package`): telvira (the programs, the desktop entry, the icons, the manuals) and
# telvira-lab (phonesim and the network lab's scripts).
include(GNUInstallDirs)

# Loadmule is a private helper, not a command of its own: it lives in lib/telvira of the
# install. The programs find it there through this path relative to their own folder, so an
# install works under any prefix, also unpacked into a folder of its own.
set(TELVIRA_INSTALL_HELPERDIR "lib/telvira" CACHE STRING "Loadmule's folder, below the prefix")
set(TELVIRA_INSTALL_LABDIR "${TELVIRA_INSTALL_HELPERDIR}/lab")
file(RELATIVE_PATH helper_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${TELVIRA_INSTALL_HELPERDIR}")
target_compile_definitions(telvira_app PRIVATE TELVIRA_HELPER_FROM_BIN="${helper_from_bin}")

# Installed folders are 0755 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manuals: docs/man/<page>.1.md, turned into man pages at build time.
find_program(TELVIRA_AWK NAMES awk mawk gawk REQUIRED)
find_program(TELVIRA_GZIP gzip REQUIRED)
set(TELVIRA_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(manuals)
foreach(page Telvira telvira-cli Loadmule phonesim)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.md)
  set(man ${TELVIRA_MAN_DIR}/${page}.1)
  add_custom_command(OUTPUT ${man} ${man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TELVIRA_MAN_DIR}
    COMMAND ${TELVIRA_AWK} -v version=${PROJECT_VERSION}
            -f ${CMAKE_SOURCE_DIR}/docs/man/md2man.awk ${source} > ${man}
    COMMAND ${TELVIRA_GZIP} -9nc ${man} > ${man}.gz
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/docs/man/md2man.awk
    COMMENT "Manual ${page}(1)" VERBATIM)
  list(APPEND manuals ${man}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${manuals})

# The application icon in the sizes desktops look for, drawn from the one scalable picture.
find_program(TELVIRA_RSVG rsvg-convert)
set(icon_svg ${CMAKE_SOURCE_DIR}/data/telvira.svg)
set(TELVIRA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icons)
if(TELVIRA_RSVG)
  foreach(size ${TELVIRA_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/telvira.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TELVIRA_RSVG} -w ${size} -h ${size} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT telvira)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): the icons are installed as SVG only")
endif()
add_custom_target(icons ALL DEPENDS ${icons})

# The Debian changelogs, compressed as policy wants them.
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${TELVIRA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})

# telvira: the programs and what the desktop needs of them.
if(TARGET Telvira)
  install(TARGETS Telvira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT telvira)
  install(FILES ${TELVIRA_MAN_DIR}/Telvira.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT telvira)
endif()
install(TARGETS telvira-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT telvira)
install(TARGETS Loadmule RUNTIME DESTINATION ${TELVIRA_INSTALL_HELPERDIR} COMPONENT telvira)
install(FILES ${TELVIRA_MAN_DIR}/telvira-cli.1.gz ${TELVIRA_MAN_DIR}/Loadmule.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT telvira)
install(FILES data/com.brenmark.Telvira.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT telvira)
install(FILES data/com.brenmark.Telvira.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT telvira)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT telvira)
install(FILES scripts/completion/telvira-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT telvira)

# telvira-lab: the simulated phones and the lab that runs them in network namespaces.
install(TARGETS phonesim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lab)
install(FILES ${TELVIRA_MAN_DIR}/phonesim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT lab)
install(PROGRAMS lab/up lab/down lab/with-lab DESTINATION ${TELVIRA_INSTALL_LABDIR} COMPONENT lab)
install(FILES lab/lib.sh DESTINATION ${TELVIRA_INSTALL_LABDIR} COMPONENT lab)

foreach(component telvira lab)
  if(component STREQUAL "lab")
    set(package telvira-lab)
  else()
    set(package telvira)
  endif()
  install(FILES data/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component})
endforeach()
