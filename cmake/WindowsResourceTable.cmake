# Rewrites a resource table that rescomp made for ELF into one the PE
# assembler takes: its read-only data section, and a switch back to code
# where ELF says ".previous".
#   cmake -DINPUT=table.cpp -DOUTPUT=table.cpp -P WindowsResourceTable.cmake
file(READ ${INPUT} text)
string(REPLACE ".section .rodata\\n" ".section .rdata,\\\"dr\\\"\\n" text "${text}")
string(REPLACE ".previous\\n" ".text\\n" text "${text}")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
