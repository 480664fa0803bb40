#!/usr/bin/env python3
"""The RESULTS.md writer's judgement on small fixtures: the paired median, its bootstrap
interval, the verdict, and the load mark. Run by CTest (bench_results_writer)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import results  # noqa: E402


def record(values, target, reference="bare"):
    return {"section": "S", "figure": "F", "unit": "s", "program": "mirvane",
            "reference": reference, "values": values, "target": target}


class Writer(unittest.TestCase):
    def test_the_ratio_is_the_median_of_each_repetitions_own_ratio(self):
        # The medians' ratio is 2/2 = 1; every repetition's own ratio says 1.5 or more.
        values = [[3, 2], [2, 1], [1.5, 1], [6, 4], [9, 6]]
        median, low, high, _ = results.judged(record(values, None))
        self.assertEqual(median, 1.5)
        self.assertTrue(1.5 <= low <= median <= high <= 2.0, (low, high))

    def test_the_interval_holds_the_median_and_narrows_to_a_point_when_all_agree(self):
        self.assertEqual(results.interval([1.2] * 7), (1.2, 1.2))
        spread = [0.9, 1.0, 1.1, 1.3, 0.95, 1.05, 1.2, 1.0, 0.98]
        low, high = results.interval(spread)
        self.assertLess(low, high)
        self.assertTrue(min(spread) <= low <= 1.0 <= high <= max(spread))
        self.assertEqual(results.interval(spread), (low, high), "seeded: the same every run")

    def test_a_target_is_met_only_when_the_whole_interval_meets_it(self):
        cases = [  # target, interval, verdict
            ({"at_most": 1.2}, (1.10, 1.19), "met"),
            ({"at_most": 1.2}, (1.10, 1.27), "not resolved"),  # median 1.15 below, far end above
            ({"at_most": 1.2}, (1.21, 1.30), "MISSED"),
            ({"at_least": 0.95}, (0.96, 1.00), "met"),
            ({"at_least": 0.95}, (0.90, 1.00), "not resolved"),
            ({"at_least": 0.95}, (0.80, 0.94), "MISSED"),
            ({"at_least": 0.0294, "at_most": 0.0306}, (0.0297, 0.0303), "met"),
            ({"at_least": 0.0294, "at_most": 0.0306}, (0.0300, 0.0310), "not resolved"),
            ({"at_least": 0.0294, "at_most": 0.0306}, (0.0310, 0.0320), "MISSED"),
            (None, (1.0, 2.0), ""),
        ]
        for target, (low, high), expected in cases:
            with self.subTest(target=target, low=low, high=high):
                self.assertEqual(results.verdict(target, low, high), expected)

    def test_a_spread_sample_is_not_resolved_where_its_median_alone_would_pass(self):
        values = [[1.10, 1], [1.27, 1], [1.12, 1], [1.15, 1], [1.25, 1], [1.13, 1], [1.18, 1]]
        median, _, high, said = results.judged(record(values, {"at_most": 1.2}))
        self.assertLessEqual(median, 1.2)
        self.assertGreater(high, 1.2)
        self.assertEqual(said, "not resolved")

    def test_the_rendered_table_shows_losses_values_and_load_marks(self):
        steps = [{"step": "x11", "started": "t", "seconds": 9, "exit": 0, "cores": 16,
                  "load_start": 2.0, "load_end": 3.0, "load_highest": 9.5},
                 {"step": "suite", "started": "t", "seconds": 9, "exit": 0, "cores": 16,
                  "load_start": 2.0, "load_end": 3.0, "load_highest": 7.9}]
        figures = {
            "x11": [{"section": "Linux", "fact": "OpenGL", "value": "llvmpipe"},
                    record([[1.3, 1.0], [1.31, 1.0], [1.29, 1.0]], {"at_most": 1.02})],
            "suite": [{**record([[0.030], [0.0301], [0.0299]], {"at_least": 0.0294, "at_most": 0.0306},
                                reference=None), "section": "Suite"}],
        }
        text = results.render(steps, figures, "scripts/bench", "today")
        self.assertIn("## Linux\n\nStep `x11`, started t; load 2 at the start, 3 at the end, 9.5 at the "
                      "highest: **above half the cores**.", text)
        self.assertIn("## Suite\n\nStep `suite`, started t; load 2 at the start, 3 at the end, 7.9 at the "
                      "highest.", text)
        self.assertIn("| OpenGL | llvmpipe |", text)
        self.assertIn("| F | mirvane: 1.3 s | bare: 1 s | 1.300× | 1.290× – 1.310× | ≤ 1.02× | MISSED |", text)
        self.assertIn("| F | mirvane: 30 ms |  |  | 29.9 ms – 30.1 ms | 29.4 ms to 30.6 ms | met |", text)


if __name__ == "__main__":
    unittest.main()
