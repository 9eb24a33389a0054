# Copies the language folders into the runtime folder; a checkout without any
# text files still gets an empty "languages/english" so the game finds the folder.
file(MAKE_DIRECTORY ${DST}/english)
if(EXISTS ${SRC})
  file(COPY ${SRC}/ DESTINATION ${DST})
endif()
