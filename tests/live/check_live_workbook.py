#!/usr/bin/env python3
"""A workbook written by a live log, read back by a spreadsheet reader not
written here (Debian's python3-openpyxl): its sheet names, header and cells.
Exits 77 (skipped) when openpyxl is not installed."""
import datetime
import os
import subprocess
import sys
import tempfile

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is not installed: skipped")
    sys.exit(77)


def main(tests_binary):
    with tempfile.TemporaryDirectory() as folder:
        kept = os.path.join(folder, "live-log.xlsx")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", VARNEL_KEEP_WORKBOOK=kept)
        run = subprocess.run([tests_binary, "--gtest_filter=LiveLogRunTest.WorkbookForAnotherReader"],
                             env=env, capture_output=True, text=True, check=False)
        if run.returncode != 0 or not os.path.exists(kept):
            print(run.stdout, run.stderr)
            print("the live log wrote no workbook")
            return 1
        book = openpyxl.load_workbook(kept)
        assert book.sheetnames == ["Log Header", "Log Data"], book.sheetnames
        started = book["Log Header"]["A3"].value
        assert isinstance(started, str) and started.startswith("Log started ") and started.endswith(" secs."), started
        data = book["Log Data"]
        header = [c.value for c in data[1]]
        assert header[0] == "Log time", header
        assert header[1].startswith("Slave 1: Line density ("), header
        assert header[2].startswith("Slave 1: Temperature ("), header
        assert header[3] is None, header
        assert header[4].startswith("Slave 2: Status ("), header
        records = list(data.iter_rows(min_row=2, values_only=True))
        assert len(records) >= 3, records
        for record in records:
            assert isinstance(record[0], datetime.time), record
            assert isinstance(record[1], (int, float)) and not isinstance(record[1], bool), record
            assert isinstance(record[2], (int, float)) and not isinstance(record[2], bool), record
            assert isinstance(record[4], str), record
        print("workbook read back: sheets, header, times, numbers and texts as logged")
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
