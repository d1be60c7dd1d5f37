# Installing and packaging: the program in bin/, the delivered files in share/kddprint/ (the
# program looks for them at ../share/kddprint from its own folder), the menu entry, the icon,
# the AppStream metainfo and the manual page. `cpack -G DEB` in the build folder makes the
# Debian package; scripts/package.sh does it all.
include(GNUInstallDirs)

set(ZT_PACKAGE_NAME kddprint)
set(ZT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZT_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)

# The delivered files to install, written fresh from the schema into build/share/kddprint:
# the ones in build/bin may already hold a developer's own records.
set(ZT_SHARED_FILES ${CMAKE_BINARY_DIR}/share/${ZT_PACKAGE_NAME})
add_custom_command(
    OUTPUT ${ZT_SHARED_FILES}/data/zt.db
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZT_SHARED_FILES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zt-assets> ${ZT_SHARED_FILES}
    DEPENDS zt-assets ${PROJECT_SOURCE_DIR}/data/schema.sql
    COMMENT "Writing the delivered files to install"
    VERBATIM)

# The version is the project's. The manual page is written with it; the changelog and the
# metainfo describe each release in words, so their newest entry must name it.
configure_file(${ZT_PACKAGING_DIR}/kddprint.1.in ${ZT_PACKAGE_OUT}/kddprint.1 @ONLY)
file(STRINGS ${ZT_PACKAGING_DIR}/changelog ZT_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZT_CHANGELOG_TOP MATCHES "^${ZT_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog must begin with an entry for version ${PROJECT_VERSION} "
                        "(the project version); it begins: ${ZT_CHANGELOG_TOP}")
endif()
file(READ ${ZT_PACKAGING_DIR}/org.quorvel.kddprint.metainfo.xml ZT_METAINFO)
string(REGEX MATCH "<release version=\"[^\"]*\"" ZT_METAINFO_RELEASE "${ZT_METAINFO}")
if(NOT ZT_METAINFO_RELEASE STREQUAL "<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "the newest release of packaging/org.quorvel.kddprint.metainfo.xml must be "
                        "${PROJECT_VERSION} (the project version); it is: ${ZT_METAINFO_RELEASE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${ZT_PACKAGING_DIR}/changelog ${ZT_PACKAGING_DIR}/org.quorvel.kddprint.metainfo.xml)

# Debian wants the manual page and the changelog compressed, without a time stamp inside.
set(ZT_MANUAL_PAGE ${ZT_PACKAGE_OUT}/${ZT_PACKAGE_NAME}.1.gz)
set(ZT_CHANGELOG ${ZT_PACKAGE_OUT}/changelog.gz)
add_custom_command(
    OUTPUT ${ZT_MANUAL_PAGE} ${ZT_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZT_PACKAGE_OUT}
    COMMAND sh -c "gzip -9nc '${ZT_PACKAGE_OUT}/kddprint.1' > '${ZT_MANUAL_PAGE}'"
    COMMAND sh -c "gzip -9nc '${ZT_PACKAGING_DIR}/changelog' > '${ZT_CHANGELOG}'"
    DEPENDS ${ZT_PACKAGE_OUT}/kddprint.1 ${ZT_PACKAGING_DIR}/changelog
    VERBATIM)
add_custom_target(install-files ALL DEPENDS ${ZT_SHARED_FILES}/data/zt.db ${ZT_MANUAL_PAGE} ${ZT_CHANGELOG})

# Installing builds only what it installs (scripts/package.sh builds kddprint and
# install-files), not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Qt libraries are the system's, so the installed program needs no library search path
# of its own (Debian forbids one).
set_target_properties(kddprint PROPERTIES INSTALL_RPATH "")
install(TARGETS kddprint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${ZT_SHARED_FILES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${ZT_PACKAGE_NAME})
# The user guide is read where it is installed (never copied into the user's folders).
install(FILES ${PROJECT_SOURCE_DIR}/doc/guide.zh_CN.md DESTINATION ${CMAKE_INSTALL_DATADIR}/${ZT_PACKAGE_NAME}/help)
install(FILES ${ZT_PACKAGING_DIR}/org.quorvel.kddprint.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZT_PACKAGING_DIR}/org.quorvel.kddprint.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZT_PACKAGING_DIR}/kddprint.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ZT_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZT_PACKAGING_DIR}/copyright ${ZT_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZT_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZT_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_CONTACT "Quorvel <kddprint@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "print courier waybills onto pre-printed forms (快递单打印)
Keeps two address books (customers and the shop's own sender units), lets
you design one print template per courier form over a scan of the blank
form, enter waybill records with a pinyin or wubi lookup and print them one
at a time or as a batch, with a preview. Everything lives in one SQLite data
file in the user's own folder. The command line kddprint print prints
records to a printer or a PDF file without a window.")
# The libraries the executable links are found by dpkg-shlibdeps; the plugins Qt loads at run
# time (SQLite driver, platforms) and the Chinese fonts and dialog translations are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-uming, fonts-arphic-ukai, fonts-wqy-microhei")
# The PostgreSQL driver serves the shared database of several desks (数据库设置).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "printer-driver-cups-pdf")
include(CPack)
