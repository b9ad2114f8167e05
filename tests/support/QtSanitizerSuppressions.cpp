// ThreadSanitizer and the Qt libraries of the system: Qt is not built for the sanitizer and
// synchronises its own threads (thread pool, event queues) with futexes that the sanitizer does
// not see, so it reports races inside Qt and on data handed over through Qt's event queue.
// Reports with a Qt frame on either side are suppressed; races between the program's own
// threads outside Qt (the reader thread, its queue and counters) are still reported. Only
// read by a ThreadSanitizer build.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6\n"
         "mutex:libQt6\n"
         "thread:libQt6\n"
         "called_from_lib:libQt6Core.so\n";
}
