// vorda --run and --check on program files, run as a process.
#include "VordaProcess.h"

namespace {

using VordaRun = VordaProcessTest;

// Uses CRLF line ends. Main sums 1 to 10 into X and calls Other, and Other sets Y to 6, so both
// procedures exist for the named-procedure run.
const char* const GoodProgram =
    "Procedure Main;\r\nbegin\r\n X,I TINTEGER;\r\n FOR I:=1 TO 10 DO X:=X+I;\r\n PROC Other;\r\nend;\r\n"
    "Procedure Other;\r\nbegin\r\n Y TINTEGER;\r\n Y:=2*3;\r\nend;\r\n";

TEST_F(VordaRun, GoodProgramRunsAndChecksCleanly) {
  const std::string file = Program("good.pr", GoodProgram);
  TRun check = Vorda({"--check", file});
  EXPECT_EQ(check.ExitCode, 0) << check.Err;
  EXPECT_EQ(check.Err, "");
  TRun run = Vorda({"--run", file});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // A named procedure runs instead of MAIN.
  TRun other = Vorda({"--run", file, "Other"});
  EXPECT_EQ(other.ExitCode, 0) << other.Err;
}

TEST_F(VordaRun, CheckReportsTheErrorLine) {
  // The fourth program line, X:=;, has no right-hand side, so the check fails with exit 1 and
  // names the line.
  const std::string file = Program("bad.pr", "Procedure Main;\r\nbegin\r\n X:=1;\r\n X:=;\r\nend;\r\n");
  TRun check = Vorda({"--check", file});
  EXPECT_EQ(check.ExitCode, 1);
  EXPECT_NE(check.Err.find("Error at line: "), std::string::npos) << check.Err;
}

TEST_F(VordaRun, RuntimeErrorAsksToStopAndFails) {
  // The division by zero happens only at run time. The stop prompt goes to standard error and the
  // run exits with 1.
  const std::string file = Program("fails.pr", "Procedure Main;\r\nbegin\r\n X:=1 DIV 0;\r\n Y:=2;\r\nend;\r\n");
  TRun run = Vorda({"--run", file});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("Do you want to stop program ?"), std::string::npos) << run.Err;
}

TEST_F(VordaRun, MissingProcedureOrFileFails) {
  const std::string file = Program("good.pr", GoodProgram);
  // An unknown procedure name and a file that does not exist must each give a nonzero exit.
  EXPECT_NE(Vorda({"--run", file, "Nowhere"}).ExitCode, 0);
  EXPECT_NE(Vorda({"--run", (Dir / "absent.pr").string()}).ExitCode, 0);
}

}  // namespace
