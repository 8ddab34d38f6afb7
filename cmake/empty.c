/* The shared libraries are their archives; CMake wants one source. */
