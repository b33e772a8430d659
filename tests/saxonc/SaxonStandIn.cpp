// Stands in for the user's Saxon-C library in the Saxon-C transformer's tests: a library that
// loads and holds none of the wrapper's entry points.
extern "C" int SaxonStandInVersion()
{
    return 1;
}
