"""Runs scripts/bench-summary over runs of a stand-in benchmark: each case runs the
stand-in the way `make bench` runs a program (its load average before and after, its
results file, its wall time, its status) and checks the table's status and lines."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT, STANDIN, SOURCES = sys.argv[1:4]
del sys.argv[1:4]
PROGRAM = os.path.basename(STANDIN)


def run(mode="", cores=10000, loads=(0.5, 0.5), figure_load=0.5):
    """The table and status of bench-summary over one run of the stand-in in MODE,
    on a machine of CORES cores whose load average stood at LOADS (start, end) and
    at FIGURE_LOAD when each figure was reported (the stand-in writes the machine's
    own; the case sets its own in its place)."""
    with tempfile.TemporaryDirectory() as top:
        report = os.path.join(top, "report.tsv")
        results = os.path.join(top, PROGRAM + ".json")
        with open(report, "w") as f:
            f.write("cores\t%d\n" % cores)
            f.write("load\t%s\tstart\t%s\n" % (PROGRAM, loads[0]))
            f.write("results\t%s\t%s\n" % (PROGRAM, results))
        env = dict(os.environ, HB_BENCH_REPORT=report, HB_STANDIN=mode)
        args = [STANDIN, "--benchmark_out=" + results, "--benchmark_out_format=json"]
        status = subprocess.run(args, env=env, capture_output=True).returncode
        with open(report) as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            cols = line.split("\t")
            if cols[0] == "figure":
                assert len(cols) == 8 and float(cols[7]) >= 0, line
                lines[i] = "\t".join(cols[:7] + [str(figure_load)])
        with open(report, "w") as f:
            f.write("\n".join(lines) + "\n")
            f.write("wall\t%s\t120\n" % PROGRAM)
            f.write("load\t%s\tend\t%s\n" % (PROGRAM, loads[1]))
            if status:
                f.write("exit\t%s\t%d\n" % (PROGRAM, status))
            f.write("total\t130\n")
        done = subprocess.run([sys.executable, SCRIPT, "--sources", SOURCES, report],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def row(out, name):
    return next((line for line in out.splitlines() if line.startswith(PROGRAM) and name in line), "")


class BenchSummary(unittest.TestCase):
    def test_a_whole_run_passes_with_its_load(self):
        status, out = run(loads=(0.5, 1.25))
        self.assertEqual(status, 0, out)
        self.assertIn("yes", row(out, "sum over copy"))
        self.assertIn("0.5-1.2", row(out, "sum over copy"))
        self.assertNotIn("LOADED", out)
        self.assertNotIn("FAILED", out)
        self.assertIn("3 figures with targets, 3 met, 0 missed; 1 shown without one; 0 benchmarks failed", out)

    def test_a_benchmark_that_stops_on_an_error_is_named(self):
        # the library's own results file says so; the program still exits 0
        status, out = run("error")
        self.assertEqual(status, 1, out)
        self.assertIn("FAILED: %s Sums/iterations:1 stopped on an error: the stand-in's input was refused" % PROGRAM, out)

    def test_a_figure_left_out_is_named(self):
        status, out = run("leave-out")
        self.assertEqual(status, 1, out)
        self.assertIn("yes", row(out, "sum over copy"))
        self.assertIn("FAILED: %s left out a figure with a target: sum of ... over 1" % PROGRAM, out)
        # A figure without a target may be left out: only the one with a target is named.
        self.assertNotIn("terms", [l for l in out.splitlines() if l.startswith("FAILED")][-1])
        self.assertEqual(out.count("FAILED"), 1, out)

    def test_a_status_other_than_zero_is_named(self):
        status, out = run("exit")
        self.assertEqual(status, 1, out)
        self.assertIn("FAILED: %s exited with status 3" % PROGRAM, out)

    def test_a_program_that_skips_itself_is_named(self):
        status, out = run("quiet")
        self.assertEqual(status, 1, out)
        self.assertIn("FAILED: %s wrote no results" % PROGRAM, out)
        self.assertIn("left out a figure with a target: sum over copy", out)

    def test_a_missed_target_fails(self):
        status, out = run("miss")
        self.assertEqual(status, 1, out)
        self.assertIn("NO", row(out, "sum over copy"))
        self.assertNotIn("FAILED", out)

    def test_a_figure_measured_above_half_the_cores_is_flagged_and_still_judged(self):
        # (program start, end), at the figure, flagged
        for loads, at_figure, flagged in (((5.0, 0.2), 0.2, True), ((0.2, 0.2), 1.5, True),
                                          ((0.2, 5.0), 0.2, False), ((1.0, 1.0), 1.0, False)):
            with self.subTest(loads=loads, at_figure=at_figure):
                status, out = run(cores=2, loads=loads, figure_load=at_figure)
                self.assertEqual(status, 0, out)
                self.assertEqual("LOADED" in row(out, "sum over copy"), flagged, out)
                self.assertEqual("measured above a load average of 1 (half the 2 cores)" in out, flagged, out)
        status, out = run("miss", cores=2, loads=(5.0, 5.0), figure_load=5.0)
        self.assertEqual(status, 1, out)
        self.assertIn("NO", row(out, "sum over copy"))

if __name__ == "__main__":
    unittest.main()
