# Run by CPack after each package: lists the checksums of this version's
# packages in the package folder, as SHA256SUMS beside them. The package
# just made is still in CPack's scratch folder (CPACK_PACKAGE_FILES) and
# counts under its final name.
set(dir "${CPACK_PACKAGE_DIRECTORY}")
set(version "${CPACK_PACKAGE_VERSION}")
file(GLOB found "${dir}/gleanery_${version}_*.deb" "${dir}/gleanery-${version}-*.tar.gz"
     "${dir}/gleanery-${version}-*.zip")
set(names)
foreach(path IN LISTS found CPACK_PACKAGE_FILES)
  get_filename_component(name "${path}" NAME)
  set(path_of_${name} "${path}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(sums "")
foreach(name IN LISTS names)
  file(SHA256 "${path_of_${name}}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${dir}/SHA256SUMS" "${sums}")
