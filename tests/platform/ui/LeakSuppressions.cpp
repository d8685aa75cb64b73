// Mesa's software driver keeps a few allocations per screen that it never frees; LeakSanitizer reports
// them at exit. They belong to the driver, so they are suppressed by module for the screenshot test.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n";
}
