// Built into every program of the sanitizer build only.
//
// AddressSanitizer's allocator reads the monotonic clock through libc when it maps a size
// class for the first time, and it holds that class's lock meanwhile. Under the libfaketime
// preload the tests use, that read enters libfaketime before it is set up; libfaketime then
// allocates, from the same class, and the program waits on itself before main(). Whether that
// happens depended on which classes were already mapped, which moved with the length of the
// executable's path. Without release-to-OS the allocator never reads the clock.
extern "C" const char* __asan_default_options() {
    return "allocator_release_to_os_interval_ms=-1";
}
