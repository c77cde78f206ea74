// The structural reader of the engine tests, built into this test program too.
#include "../engine/mxf_structure_reader.cpp"
