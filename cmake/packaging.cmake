# Installation beyond the programs and the Debian package built from it by CPack
# (./scripts/package.sh): shared files, man pages, shell completion, desktop entry, icons,
# AppStream metainfo, the systemd user unit, the maintainer script that grants the capabilities,
# copyright and changelog.
include(GNUInstallDirs)

set(QS_PROJECT_URL "https://quillstream.example.org" CACHE STRING
  "Home page named by the package and the AppStream metainfo (screenshots live under it)")
set(QS_MAINTAINER "Quillstream maintainers <maintainers@users.noreply.c-seed-941a368e.example>")
set(QS_SHARED_DIR ${CMAKE_INSTALL_DATADIR}/quillstream)
set(QS_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillstream)
set(QS_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# The programs that open adapters and therefore get CAP_NET_RAW and CAP_NET_ADMIN.
set(QS_CAPABILITY_PROGRAMS quillstream-cli quillstream-sim quillstream-probe)
if(TARGET quillstream)
  list(APPEND QS_CAPABILITY_PROGRAMS quillstream)
endif()

# Shared files, read when the data folder has no copy of its own.
install(FILES resources/OUIList.txt DESTINATION ${QS_SHARED_DIR})
# The pictures are rendered from their SVG sources at build time (target `pictures`).
if(TARGET pictures)
  install(FILES ${CMAKE_BINARY_DIR}/pictures/cert.bmp ${CMAKE_BINARY_DIR}/pictures/oemDeviceIconHS.bmp
    DESTINATION ${QS_SHARED_DIR})
endif()

# Man pages: scdoc sources in docs/man, installed compressed.
find_program(QS_SCDOC scdoc)
find_program(QS_GZIP gzip REQUIRED)
set(QS_MAN_PAGES quillstream-cli quillstream-sim quillstream-probe)
if(TARGET quillstream)
  list(APPEND QS_MAN_PAGES quillstream)
endif()
if(QS_SCDOC)
  set(QS_MAN_OUTPUTS)
  foreach(page ${QS_MAN_PAGES})
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.scd)
    set(output ${QS_GENERATED}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QS_GENERATED}/man
      COMMAND sh -c "'${QS_SCDOC}' < '${source}' > '${QS_GENERATED}/man/${page}.1'"
      COMMAND ${QS_GZIP} -9nf ${QS_GENERATED}/man/${page}.1
      DEPENDS ${source} VERBATIM)
    list(APPEND QS_MAN_OUTPUTS ${output})
  endforeach()
  add_custom_target(quillstream_man_pages ALL DEPENDS ${QS_MAN_OUTPUTS})
  install(FILES ${QS_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found (scripts/setup.sh installs it): no man pages")
endif()

# Shell completion for quillstream-cli.
install(FILES completions/quillstream-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quillstream-cli)
install(FILES completions/_quillstream-cli
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The desktop program's entry, metainfo and icon: the SVG as drawn, and PNGs at the usual sizes.
# The metainfo's release is the changelog's latest entry (cmake/program_version.cmake).
configure_file(resources/org.quillstream.Quillstream.metainfo.xml.in
  ${QS_GENERATED}/org.quillstream.Quillstream.metainfo.xml @ONLY)
set(QS_ICON ${CMAKE_SOURCE_DIR}/resources/quillstream.svg)
find_program(QS_RSVG rsvg-convert)
if(TARGET quillstream)
  install(FILES resources/quillstream.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${QS_GENERATED}/org.quillstream.Quillstream.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  if(EXISTS ${QS_ICON} AND QS_RSVG)
    install(FILES ${QS_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    set(QS_ICON_OUTPUTS)
    foreach(size 16 22 24 32 48 64 128 256)
      set(output ${QS_GENERATED}/icons/${size}/quillstream.png)
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QS_GENERATED}/icons/${size}
        COMMAND ${QS_RSVG} -w ${size} -h ${size} -o ${output} ${QS_ICON}
        DEPENDS ${QS_ICON} VERBATIM)
      list(APPEND QS_ICON_OUTPUTS ${output})
      install(FILES ${output}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(quillstream_icons ALL DEPENDS ${QS_ICON_OUTPUTS})
  elseif(EXISTS ${QS_ICON})
    message(WARNING "rsvg-convert not found (scripts/setup.sh installs it): no program icon")
  endif()
endif()

# The systemd user unit of the background recorder (monitor --history --yield).
install(FILES packaging/quillstream-monitor.service DESTINATION lib/systemd/user)

# Debian documentation: the copyright file and the changelog.
install(FILES packaging/copyright DESTINATION ${QS_DOC_DIR})
add_custom_command(OUTPUT ${QS_GENERATED}/changelog.gz
  COMMAND sh -c "'${QS_GZIP}' -9n < '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${QS_GENERATED}/changelog.gz'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(quillstream_changelog ALL DEPENDS ${QS_GENERATED}/changelog.gz)
install(FILES ${QS_GENERATED}/changelog.gz DESTINATION ${QS_DOC_DIR})

# Everything the install step copies. Installing and packaging build this target only (not the
# tests and benchmarks): scripts/install.sh and scripts/package.sh build it first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(quillstream_installables)
add_dependencies(quillstream_installables ${QS_CAPABILITY_PROGRAMS} quillstream_changelog)
if(TARGET pictures)
  add_dependencies(quillstream_installables pictures)
endif()
foreach(generated quillstream_man_pages quillstream_icons)
  if(TARGET ${generated})
    add_dependencies(quillstream_installables ${generated})
  endif()
endforeach()

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillstream)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QS_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QS_PROJECT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap, run by the maintainer script.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcap2-bin)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
 "HomePlug 1.0 powerline network utility
Finds the powerline adapter cabled to each network interface, polls the
powerline network and lists the remote adapters with names, rates, link
quality and firmware. It makes the network private with a key derived from
a network name, verifies device passwords, adds devices by password and
writes a diagnostics report. Without adapters it runs on a built-in
simulated powerline network.

The package holds the desktop program (when built), quillstream-cli for
terminals and scripts, and quillstream-sim, simulated devices answering on
a real network interface. The programs get CAP_NET_RAW and CAP_NET_ADMIN
as file capabilities; they never run as root.")
list(JOIN QS_CAPABILITY_PROGRAMS " " QS_CAPABILITY_PROGRAM_LIST)
set(QS_PACKAGE_BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
configure_file(packaging/postinst.in ${QS_GENERATED}/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QS_GENERATED}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)

# The package's checks: file list, dependencies, validators, lintian, an install into a scratch
# root with its capabilities, and removal. The test builds its own package from the build tree.
if(TARGET quillstream)
  set(QS_PACKAGE_HAS_GUI 1)
else()
  set(QS_PACKAGE_HAS_GUI 0)
endif()
add_test(NAME package_check
  COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/package_test.sh ${CMAKE_BINARY_DIR} ${QS_PACKAGE_HAS_GUI})
set_tests_properties(package_check PROPERTIES LABELS packaging SKIP_RETURN_CODE 77)
add_test(NAME cli_completion
  COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/completion_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(cli_completion PROPERTIES LABELS packaging)
add_test(NAME monitor_in_place
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/packaging/monitor_pty_test.py
    $<TARGET_FILE:quillstream-cli>)
set_tests_properties(monitor_in_place PROPERTIES LABELS packaging)
