# brindlemark_shared_library_name(<library file> <variable>): the soname recorded in a shared
# library, by which the program opens it at run time.
function(brindlemark_shared_library_name library variable)
    if(NOT CMAKE_OBJDUMP)
        find_program(CMAKE_OBJDUMP objdump REQUIRED)
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library}
        OUTPUT_VARIABLE headers RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT headers MATCHES "\n *SONAME +([^ \n]+)")
        message(FATAL_ERROR "no soname found in ${library}")
    endif()
    set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# brindlemark_loaded_libraries(<link libraries> <names>...): for each name (tiff for libtiff),
# sets BRINDLEMARK_<NAME>_SONAME to the soname of lib<name>.so among the link libraries, and
# BRINDLEMARK_LOADED_LIBRARIES to the files those sonames name beside them.
function(brindlemark_loaded_libraries link_libraries)
    set(files)
    foreach(name IN LISTS ARGN)
        set(found)
        foreach(library IN LISTS link_libraries)
            if(library MATCHES "/lib${name}\\.so$")
                set(found ${library})
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "lib${name}.so is not among ${link_libraries}")
        endif()
        brindlemark_shared_library_name(${found} soname)
        string(TOUPPER ${name} upper)
        set(BRINDLEMARK_${upper}_SONAME ${soname} PARENT_SCOPE)
        get_filename_component(folder ${found} DIRECTORY)
        list(APPEND files ${folder}/${soname})
    endforeach()
    set(BRINDLEMARK_LOADED_LIBRARIES ${files} PARENT_SCOPE)
endfunction()
