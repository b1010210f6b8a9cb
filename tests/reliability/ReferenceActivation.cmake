# autoparts_reference: the answer of an activation, worked out
# independently of the plug-in. The reliability tests and the activation
# fuzzer link it; included from both, it is defined by whichever comes first.
if(NOT TARGET autoparts_reference)
  add_library(autoparts_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/ReferenceActivation.cpp)
  target_include_directories(autoparts_reference PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(autoparts_reference PUBLIC autoparts_standin PRIVATE autoparts_warnings)
endif()
