#pragma once
// Console output plus the ratios of paired benchmarks. Run with repetitions and
// random interleaving (the machine is shared and noisy: the two sides of a pair
// take turns, and only their ratio counts); each side's median is used, or its
// single run without repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string client;
        std::string floor;
        double goal; // at most this ratio; 0 when none
        bool cpu; // the main thread's CPU time rather than the wall clock
    };

    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.function_name;
            Times &t = times_[name];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    t.cpu = run.GetAdjustedCPUTime();
                    t.real = run.GetAdjustedRealTime();
                    t.median = true;
                }
            } else if (!t.median) {
                t.cpu = run.GetAdjustedCPUTime();
                t.real = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair &p : pairs_) {
            const auto a = times_.find(p.client), b = times_.find(p.floor);
            if (a == times_.end() || b == times_.end()) continue;
            const double x = p.cpu ? a->second.cpu : a->second.real;
            const double y = p.cpu ? b->second.cpu : b->second.real;
            if (y <= 0) continue;
            std::printf("%s / %s (%s): %.3f / %.3f = %.2f", p.client.c_str(), p.floor.c_str(),
                        p.cpu ? "main-thread CPU" : "wall clock", x, y, x / y);
            if (p.goal > 0) std::printf(" (goal at most %.2f)", p.goal);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    struct Times {
        double cpu = 0;
        double real = 0;
        bool median = false;
    };
    std::vector<Pair> pairs_;
    std::map<std::string, Times> times_;
};
