# cmake -DINPUT=<UTF-8 text> -DOUTPUT=<.cpp> -DSYMBOL=<name> -DHEADER=<include> [-DENCODING=<to>]
#       -P EmbedCp932Text.cmake
# Writes a source file that holds INPUT in code page 932 (or ENCODING, e.g. UTF-8) with CR LF
# line ends as the byte array SYMBOL and its size SYMBOL##Size (no terminating null). The text
# is kept in UTF-8 for editing; iconv also refuses a file that is not valid UTF-8.
if(NOT ENCODING)
  set(ENCODING CP932)
endif()
execute_process(COMMAND iconv -f UTF-8 -t ${ENCODING} ${INPUT}
                OUTPUT_VARIABLE converted RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${INPUT} to ${ENCODING}: ${error}")
endif()
string(HEX "${converted}" hex)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
# Every LF becomes CR LF (0x0a never occurs inside a CP932 or UTF-8 character).
string(REPLACE "0x0a," "0x0d,0x0a," bytes "${bytes}")
file(WRITE ${OUTPUT}
     "// Generated from ${INPUT} at build time; do not edit.\n"
     "#include \"${HEADER}\"\n\n"
     "const unsigned char ${SYMBOL}[] = {${bytes}};\n"
     "const std::size_t ${SYMBOL}Size = sizeof(${SYMBOL});\n")
