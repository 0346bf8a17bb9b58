#!/usr/bin/python3
"""Types into workbooks with LibreOffice Calc, as an administrator does, and saves them.

usage: calc_type_into.py IN OUT CELL TEXT [CELL TEXT ...] [-- IN OUT CELL TEXT ...]

Each IN is opened (hidden), each TEXT typed into its CELL ("E3") of the first sheet as a user
types it (Calc reads the input by the cell's format), and the workbook saved as OUT in the format
its name says. One Calc serves every file. Exit status 77 when LibreOffice or its Python bridge
is not installed, so a test can say it was skipped.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    print("python3-uno is not installed", file=sys.stderr)
    sys.exit(77)

FILTERS = {".xlsx": "Calc MS Excel 2007 XML", ".ods": "calc8"}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def cell_position(name):
    column = 0
    i = 0
    while name[i].isalpha():
        column = column * 26 + ord(name[i].upper()) - ord("A") + 1
        i += 1
    return column - 1, int(name[i:]) - 1


def jobs(args):
    job = []
    for a in args + ["--"]:
        if a == "--":
            if job:
                yield job[0], job[1], list(zip(job[2::2], job[3::2]))
            job = []
        else:
            job.append(a)


class Office:
    """One headless Calc, reached over a pipe."""

    def __init__(self, soffice, work):
        self.pipe = "telvira-calc-%d-%d" % (os.getpid(), time.monotonic_ns())
        self.process = subprocess.Popen(
            [soffice, "--headless", "--invisible", "--norestore", "--nologo",
             "-env:UserInstallation=file://" + work + "/profile",
             "--accept=pipe,name=%s;urp;" % self.pipe],
            env=dict(os.environ, HOME=work), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        self.context = None
        # Calc takes a few seconds to listen; the connection is the event waited for.
        deadline = time.monotonic() + 120
        while self.context is None:
            try:
                self.context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
            except Exception:
                if time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice did not start")
                # Waits on Calc's own exit between two tries, so a Calc that ended is told at
                # once rather than after the deadline.
                try:
                    self.process.wait(timeout=0.2)
                except subprocess.TimeoutExpired:
                    continue
                raise RuntimeError("LibreOffice ended before it listened")
        manager = self.context.ServiceManager
        self.desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                         self.context)
        # Typing goes through the window's input (the API's setFormula would not read the
        # input by the cell's format).
        self.dispatcher = manager.createInstanceWithContext(
            "com.sun.star.frame.DispatchHelper", self.context)

    def type_and_save(self, source, target, typing):
        doc = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
            (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for name, text in typing:
            column, row = cell_position(name)
            doc.CurrentController.select(sheet.getCellByPosition(column, row))
            self.dispatcher.executeDispatch(doc.CurrentController.Frame, ".uno:EnterString",
                                            "", 0, (prop("StringName", text),))
        extension = os.path.splitext(target)[1].lower()
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                       (prop("FilterName", FILTERS[extension]),))
        doc.close(True)

    def end(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the office
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def main():
    soffice = shutil.which("soffice")
    if not soffice:
        print("LibreOffice (soffice) is not installed", file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix="calc-")
    office = None
    try:
        for source, target, typing in jobs(sys.argv[1:]):
            # An office that went away under a loaded machine is started again, once per file.
            for attempt in (1, 2):
                try:
                    if office is None:
                        office = Office(soffice, work)
                    office.type_and_save(source, target, typing)
                    break
                except Exception as error:
                    if office is not None:
                        office.end()
                        office = None
                    if attempt == 2:
                        print("%s: %s" % (source, error), file=sys.stderr)
                        return 1
        return 0
    finally:
        if office is not None:
            office.end()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
