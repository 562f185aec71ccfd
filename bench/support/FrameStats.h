#pragma once
// Figures the frame benchmarks report.
#include <algorithm>
#include <ctime>
#include <vector>

namespace benchsupport {

// CPU time of the whole process (every thread, the software rasteriser's included), in ms.
inline double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// CPU time of the calling thread alone, in ms: on the software rasteriser the thread that sets up
// the triangles, which a loaded machine slows less than it does wall time.
inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// The p-th quantile (0 to 1) by the nearest rank; 0 for no samples.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace benchsupport
