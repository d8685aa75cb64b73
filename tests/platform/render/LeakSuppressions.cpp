// The Mesa software driver keeps a few allocations per screen that it never frees (seen under
// LeakSanitizer with llvmpipe). They are the driver's, not ours: suppressed by module for this binary.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n";
}
