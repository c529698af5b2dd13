# Installation and the two Debian packages CPack builds from it (./scripts/package.sh), split as a
# capture tool and its window usually are:
#   quillstream-cli (component cli): the programs without Qt, the raw-frame helper with its
#     maintainer scripts (group, mode, capabilities), shared vendor list, man pages, shell
#     completion and the systemd user unit;
#   quillstream (component desktop): the window with its pictures, man page, desktop entry, icons
#     and AppStream metainfo; it depends on quillstream-cli of the same version.
# Each package has its own copyright file and changelog.
include(GNUInstallDirs)

set(QS_MAINTAINER "Quillstream maintainers <maintainers@users.noreply.c-seed-941a368e.example>")
set(QS_SHARED_DIR ${CMAKE_INSTALL_DATADIR}/quillstream)
set(QS_GENERATED ${CMAKE_BINARY_DIR}/packaging)
set(QS_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/quillstream)

# The programs. The raw-frame helper goes to the package's private program folder; it is the only
# program with capabilities, which the maintainer script grants (scripts/install.sh outside a
# package).
set(QS_CLI_PROGRAMS quillstream-cli quillstream-sim quillstream-probe)
install(TARGETS ${QS_CLI_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS quillstream-link RUNTIME DESTINATION ${QS_HELPER_DIR} COMPONENT cli)
if(TARGET quillstream)
  install(TARGETS quillstream RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
endif()

# Shared files, read when the data folder has no copy of its own: the vendor list for every
# program, the pictures (rendered from their SVG sources at build time, target `pictures`) for the
# window.
install(FILES resources/OUIList.txt DESTINATION ${QS_SHARED_DIR} COMPONENT cli)
if(TARGET pictures AND TARGET quillstream)
  install(FILES ${CMAKE_BINARY_DIR}/pictures/cert.bmp ${CMAKE_BINARY_DIR}/pictures/oemDeviceIconHS.bmp
    DESTINATION ${QS_SHARED_DIR} COMPONENT desktop)
endif()

# Man pages: scdoc sources in docs/man, installed compressed, each with its program's package.
find_program(QS_SCDOC scdoc)
find_program(QS_GZIP gzip REQUIRED)
# Each page is NAME.SECTION; the helper's is in section 8, as only the programs start it.
set(QS_MAN_PAGES)
foreach(program ${QS_CLI_PROGRAMS})
  list(APPEND QS_MAN_PAGES ${program}.1)
endforeach()
list(APPEND QS_MAN_PAGES quillstream-link.8)
if(TARGET quillstream)
  list(APPEND QS_MAN_PAGES quillstream.1)
endif()
if(QS_SCDOC)
  set(QS_MAN_OUTPUTS)
  foreach(page ${QS_MAN_PAGES})
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.scd)
    set(output ${QS_GENERATED}/man/${page}.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QS_GENERATED}/man
      COMMAND sh -c "'${QS_SCDOC}' < '${source}' > '${QS_GENERATED}/man/${page}'"
      COMMAND ${QS_GZIP} -9nf ${QS_GENERATED}/man/${page}
      DEPENDS ${source} VERBATIM)
    list(APPEND QS_MAN_OUTPUTS ${output})
    set(component cli)
    if(page STREQUAL quillstream.1)
      set(component desktop)
    endif()
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
  add_custom_target(quillstream_man_pages ALL DEPENDS ${QS_MAN_OUTPUTS})
else()
  message(WARNING "scdoc not found (scripts/setup.sh installs it): no man pages")
endif()

# Shell completion for quillstream-cli.
install(FILES completions/quillstream-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quillstream-cli
  COMPONENT cli)
install(FILES completions/_quillstream-cli
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT cli)

# The systemd user unit of the background recorder (monitor --history --yield).
install(FILES packaging/quillstream-monitor.service DESTINATION lib/systemd/user COMPONENT cli)

# The desktop program's entry, metainfo and icon: the SVG as drawn, and PNGs at the usual sizes.
# The metainfo's release is the changelog's latest entry (cmake/program_version.cmake).
configure_file(resources/org.quillstream.Quillstream.metainfo.xml.in
  ${QS_GENERATED}/org.quillstream.Quillstream.metainfo.xml @ONLY)
set(QS_ICON ${CMAKE_SOURCE_DIR}/resources/quillstream.svg)
find_program(QS_RSVG rsvg-convert)
if(TARGET quillstream)
  install(FILES resources/quillstream.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT desktop)
  install(FILES ${QS_GENERATED}/org.quillstream.Quillstream.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
  if(EXISTS ${QS_ICON} AND QS_RSVG)
    install(FILES ${QS_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
      COMPONENT desktop)
    set(QS_ICON_OUTPUTS)
    foreach(size 16 22 24 32 48 64 128 256)
      set(output ${QS_GENERATED}/icons/${size}/quillstream.png)
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QS_GENERATED}/icons/${size}
        COMMAND ${QS_RSVG} -w ${size} -h ${size} -o ${output} ${QS_ICON}
        DEPENDS ${QS_ICON} VERBATIM)
      list(APPEND QS_ICON_OUTPUTS ${output})
      install(FILES ${output}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT desktop)
    endforeach()
    add_custom_target(quillstream_icons ALL DEPENDS ${QS_ICON_OUTPUTS})
  elseif(EXISTS ${QS_ICON})
    message(WARNING "rsvg-convert not found (scripts/setup.sh installs it): no program icon")
  endif()
endif()

# Debian documentation of each package: the copyright file and the changelog.
add_custom_command(OUTPUT ${QS_GENERATED}/changelog.gz
  COMMAND sh -c "'${QS_GZIP}' -9n < '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${QS_GENERATED}/changelog.gz'"
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(quillstream_changelog ALL DEPENDS ${QS_GENERATED}/changelog.gz)
set(QS_PACKAGES cli:quillstream-cli)
if(TARGET quillstream)
  list(APPEND QS_PACKAGES desktop:quillstream)
endif()
foreach(package ${QS_PACKAGES})
  string(REPLACE ":" ";" package "${package}")
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES packaging/copyright ${QS_GENERATED}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
endforeach()

# Everything the install step copies. Installing and packaging build this target only (not the
# tests and benchmarks): scripts/install.sh and scripts/package.sh build it first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
add_custom_target(quillstream_installables)
add_dependencies(quillstream_installables ${QS_CLI_PROGRAMS} quillstream-link quillstream_changelog)
foreach(generated quillstream pictures quillstream_man_pages quillstream_icons)
  if(TARGET ${generated})
    add_dependencies(quillstream_installables ${generated})
  endif()
endforeach()

# The packages: one per component, named and described below; dependencies on shared libraries
# from dpkg-shlibdeps, run on each package's own files.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
if(TARGET quillstream)
  set(CPACK_COMPONENTS_ALL cli desktop)
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()
set(CPACK_PACKAGE_NAME quillstream)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QS_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quillstream)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# What both packages' descriptions begin with, below their summary lines.
set(QS_PACKAGE_ABOUT
 "Finds the powerline adapter cabled to each network interface, polls the
powerline network and lists the remote adapters with names, rates, link
quality and firmware. It makes the network private with a key derived from
a network name, verifies device passwords, adds devices by password and
writes a diagnostics report. Without adapters it runs on a built-in
simulated powerline network.")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME quillstream-cli)
# adduser and dpkg-statoverride (dpkg) for the group and the helper's mode, setcap for its
# capabilities. Up to 0.1.0 one package named quillstream held these files.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "adduser, libcap2-bin")
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "quillstream (<< 0.2.0)")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "quillstream (<< 0.2.0)")
set(CPACK_DEBIAN_CLI_DESCRIPTION
 "HomePlug 1.0 powerline network utility (command line)
${QS_PACKAGE_ABOUT}

This package holds quillstream-cli for terminals and scripts,
quillstream-sim (simulated devices answering on a real network interface),
quillstream-probe, and quillstream-link, the small helper that alone sends
and receives raw frames. Only the helper carries a capability,
CAP_NET_RAW, and only members of the system group quillstream may run
it; the package adds nobody to that group:
  sudo usermod -aG quillstream $USER
then log in again. The desktop program is in the package quillstream.")
set(QS_PACKAGE_HELPER ${CPACK_PACKAGING_INSTALL_PREFIX}/${QS_HELPER_DIR}/quillstream-link)
if(NOT QS_LINK_HELPER_PATH STREQUAL QS_PACKAGE_HELPER)
  message(WARNING "The programs start quillstream-link from ${QS_LINK_HELPER_PATH}, the packages "
    "install it as ${QS_PACKAGE_HELPER}: packages built from this tree cannot reach it "
    "(scripts/package.sh sets QS_LINK_HELPER_PATH back)")
endif()
configure_file(packaging/postinst.in ${QS_GENERATED}/postinst @ONLY)
configure_file(packaging/postrm.in ${QS_GENERATED}/postrm @ONLY)
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA "${QS_GENERATED}/postinst;${QS_GENERATED}/postrm")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME quillstream)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DESKTOP_DEPENDS cli)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
 "HomePlug 1.0 powerline network utility (desktop program)
${QS_PACKAGE_ABOUT}

This package holds the Qt desktop program with its desktop entry, icon
and AppStream metainfo. It runs without privileges and reaches the
adapters through the helper of quillstream-cli.")
include(CPack)

# The packages' checks: file lists, dependencies, maintainer scripts, validators, lintian, and as
# root an install into a scratch root (capabilities, modes, the group gate) and removal. The test
# builds its own packages from the build tree.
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
