# Run by CPack after each package: lists the checksums of this version's
# packages found in the package folder, as SHA256SUMS beside them.
set(version "${CPACK_PACKAGE_VERSION}")
file(GLOB packages RELATIVE "${CPACK_PACKAGE_DIRECTORY}"
     "${CPACK_PACKAGE_DIRECTORY}/gleanery_${version}_*.deb"
     "${CPACK_PACKAGE_DIRECTORY}/gleanery-${version}-*.tar.gz"
     "${CPACK_PACKAGE_DIRECTORY}/gleanery-${version}-*.zip")
list(SORT packages)
set(sums "")
foreach(name IN LISTS packages)
  file(SHA256 "${CPACK_PACKAGE_DIRECTORY}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sums}")
