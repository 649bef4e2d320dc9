// Replaced by the first recognition sources.
namespace corvane { int recognitionLibraryAnchor = 0; }
