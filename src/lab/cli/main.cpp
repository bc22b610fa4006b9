#include "lab/cli/lab_app.hpp"

int main(int argc, char** argv) { return vibfrf::lab::run_lab(argc, argv); }
