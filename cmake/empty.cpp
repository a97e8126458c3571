// The shared library is assembled from the cardivex_core archive; this unit only gives it a source.
