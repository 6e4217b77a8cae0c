// The short help text of each internal command, shown by "name /?" after its
// usage line and by the editor's help key. Sorted by name like the command
// table, so a lookup halves.
#include "syscmds/help_texts.h"

#include <algorithm>
#include <array>

namespace kesh {
namespace {

// One row of the table: a plain pair built from braces, name first and text second. Both members
// have the same type, so the compiler accepts them the wrong way round; the order check below the
// table is the only test here likely to notice. A string_view owns nothing. The rows point at
// string literals, which live as long as the program, and that is what lets the table be constexpr
// and lets HelpText hand out its views without copying. A view of a temporary std::string put here
// would dangle.
struct HelpEntry {
  // The search key, written in upper case because HelpText compares it byte for byte and folds no
  // case. The order is that of the character codes: "?" (63) comes before "A" (65), so it leads
  // the table. Where one name begins another, the shorter comes first: CD, CDD, CHCP, CHDIR. For
  // CDD and CHCP the second letters decide, D before H, and the lengths do not matter. An alias
  // command such as ERASE or CHDIR needs a row of its own, as nothing here leads from one name to
  // another.
  std::string_view name;
  // The whole text in one view. The compiler joins neighbouring literals with nothing between
  // them, so each printed line needs its own "\n"; without it, two lines would run together. The
  // last line ends in "\n" too, so that output after the text starts on a fresh line. Quotes and
  // backslashes are escaped: "cdd d:\\work" reads as cdd d:\work. A row must not have an empty
  // text, because HELP takes an empty result as "no help" and would answer as if the row were not
  // there. The texts close with an Example line; keep that for new rows.
  std::string_view text;
};

// clang-format off
constexpr auto kHelpTexts = std::to_array<HelpEntry>({
    {"?",
     "Lists the names of the internal commands.\n"
     "Example: ?\n"},
    {"ALIAS",
     "Lists, defines or removes aliases: short names that stand for longer command\n"
     "lines. \"%1\", \"%2\" ... in the value take the arguments; \"%$\" takes them all.\n"
     "  /P   pause at each screen page of the listing\n"
     "  /R   read alias definitions from a file, one definition per line\n"
     "Example: alias ll=dir /4 /o:n %$\n"},
    {"ATTRIB",
     "Shows or changes the read-only, hidden, system and archive attributes.\n"
     "  +R -R +H -H +S -S +A -A   set or clear an attribute\n"
     "  /A:  select by attributes   /D  directories too\n"
     "  /P   pause at each page     /Q  quiet\n"
     "  /S   subdirectories too\n"
     "Example: attrib +r -a report.txt\n"},
    {"BEEP",
     "Sounds a tone: pairs of frequency (Hz) and duration (ticks of 1/18 second).\n"
     "Example: beep 440 4 880 2\n"},
    {"CALL",
     "Runs a batch file and comes back to the line after CALL when it ends.\n"
     "  /Q   the called file starts with echo off\n"
     "Example: call setup.btm debug\n"},
    {"CANCEL",
     "Ends every running batch file at once; an optional number becomes ErrorLevel.\n"
     "Example: cancel 3\n"},
    {"CD",
     "Shows or changes the current directory of a drive. \"CD -\" goes back to the\n"
     "previous directory; a name not found is also looked for along CDPATH.\n"
     "Example: cd \\src\\kesh\n"},
    {"CDD",
     "Changes the current drive and directory together.\n"
     "Example: cdd d:\\work\n"},
    {"CHCP",
     "Shows or changes the code page: 1208 (UTF-8), 437 or 850.\n"
     "Example: chcp 437\n"},
    {"CHDIR",
     "Shows or changes the current directory of a drive (the same as CD).\n"
     "Example: chdir ..\n"},
    {"CLS",
     "Clears the screen, optionally in the colours given.\n"
     "Example: cls bright white on blue\n"},
    {"COLOR",
     "Sets the screen colours: foreground ON background, with BRIGHT and BLINK.\n"
     "Example: color bright yellow on black\n"},
    {"COPY",
     "Copies files, devices and named pipes; joins files with \"+\".\n"
     "  /A   ASCII mode (stop at Ctrl+Z)  /B  binary mode\n"
     "  /A:  select sources by attributes /C  only targets that exist and are older\n"
     "  /H   hidden and system files too  /M  only files with the archive bit\n"
     "  /N   show what would be done      /P  ask before each file\n"
     "  /Q   quiet                        /R  ask before replacing a file\n"
     "  /S   subdirectories too           /T  show only the count\n"
     "  /U   only missing or older targets /V verify what was written\n"
     "  /F   extended-attribute errors are failures\n"
     "Example: copy /s /u c:\\src d:\\backup\n"},
    {"DATE",
     "Shows the date and asks for a new one, or sets the date given.\n"
     "Example: date 12-31-26\n"},
    {"DEL",
     "Deletes files.\n"
     "  /A:  select by attributes     /N  show what would be deleted\n"
     "  /P   ask for each file        /Q  quiet\n"
     "  /S   subdirectories too       /T  show only the count\n"
     "  /X   remove emptied directories\n"
     "  /Y   no question for \"*.*\"    /Z  hidden, system and read-only files too\n"
     "Example: del /s *.bak\n"},
    {"DELAY",
     "Waits the given number of seconds (1 by default); /M for milliseconds.\n"
     "Ctrl+C ends the wait.\n"
     "Example: delay 5\n"},
    {"DESCRIBE",
     "Adds, changes or removes the description of a file kept in the directory's\n"
     "description file. Without a description it asks for one.\n"
     "Example: describe report.txt \"Figures for the year\"\n"},
    {"DETACH",
     "Starts a program in the background, detached from this session, and shows its\n"
     "process id.\n"
     "Example: detach backup.btm\n"},
    {"DIR",
     "Lists files and directories.\n"
     "  /1 /2 /4 /W   one, two, four columns or wide  /B  bare names\n"
     "  /A:  select by attributes    /O:  sort (d e g i n r s u, \"-\" reverses)\n"
     "  /D   no colours              /E  upper case   /L  lower case\n"
     "  /F   full path names         /H  hide \".\" and \"..\"\n"
     "  /I   select by description   /J  justify names\n"
     "  /K   no header               /M  no summary   /U  summary only\n"
     "  /N   long-name layout        /Z  short-name layout on long-name drives\n"
     "  /P   pause at each page      /R  cut descriptions instead of wrapping\n"
     "  /S   subdirectories too      /T  show attributes   /T:acw  time shown\n"
     "  /V   columns in vertical order\n"
     "Example: dir /s /o:-d *.txt\n"},
    {"DIRS",
     "Shows the directory stack that PUSHD fills.\n"
     "Example: dirs\n"},
    {"DO",
     "Repeats a block of batch-file lines up to ENDDO: a number of times, for a\n"
     "variable counting from a start to an end, WHILE or UNTIL a condition holds, or\n"
     "FOREVER. ITERATE and LEAVE steer the loop.\n"
     "Example: do i = 1 to 10 by 2 ... enddo\n"},
    {"DPATH",
     "Shows or sets the data path: directories searched for data files.\n"
     "Example: dpath c:\\data;d:\\shared\n"},
    {"DRAWBOX",
     "Draws a box on the screen: top, left, bottom, right, style (0 none, 1 single,\n"
     "2 double, 3 and 4 mixed), colours, optional FILL colour, SHADOW and ZOOM.\n"
     "Example: drawbox 2 10 12 60 2 bright white on blue fill blue shadow\n"},
    {"DRAWHLINE",
     "Draws a horizontal line: row, column, length, style (1 single, 2 double) and\n"
     "colours. It joins the lines and boxes it crosses.\n"
     "Example: drawhline 5 10 40 1 white on black\n"},
    {"DRAWVLINE",
     "Draws a vertical line: row, column, length, style (1 single, 2 double) and\n"
     "colours. It joins the lines and boxes it crosses.\n"
     "Example: drawvline 2 30 10 2 white on black\n"},
    {"ECHO",
     "Writes text, or turns the echo of batch-file lines ON or OFF; alone it shows\n"
     "the state.\n"
     "Example: echo Build finished\n"},
    {"ECHOS",
     "Writes text without a line end.\n"
     "Example: echos Working...\n"},
    {"ENDLOCAL",
     "Puts back the environment, aliases, drive and directory saved by SETLOCAL.\n"
     "Example: endlocal\n"},
    {"ERASE",
     "Deletes files (the same as DEL).\n"
     "  /N show only  /P ask  /Q quiet  /S subdirectories  /Y no question  /Z all\n"
     "Example: erase *.tmp\n"},
    {"ESET",
     "Edits the value of an environment variable or, with /A, of an alias, in the\n"
     "line editor.\n"
     "Example: eset path\n"},
    {"EXCEPT",
     "Runs a command with the files in parentheses hidden from it, and shows them\n"
     "again afterwards.\n"
     "Example: except (*.c *.h) del *.*\n"},
    {"EXIT",
     "Ends this shell; an optional number becomes its exit code.\n"
     "Example: exit 0\n"},
    {"FFIND",
     "Finds files by name, and lines or bytes inside them.\n"
     "  /T\"text\"  text to find       /X\"hex\"  bytes to find, in hexadecimal\n"
     "  /A:  select by attributes    /O:  sort order\n"
     "  /B   names only              /C  match case\n"
     "  /D   search these drives     /E  upper-case names\n"
     "  /K   no header               /L  line numbers\n"
     "  /M   no summary              /P  pause at each page\n"
     "  /S   subdirectories too      /V  every match, not only the first\n"
     "Example: ffind /s /t\"TODO\" *.cpp\n"},
    {"FOR",
     "Runs a command for each member of a set: file names (with wildcards), words,\n"
     "or the lines of a file given as \"@file\".\n"
     "  /A:  select files by attributes   /D  directories only   /H  no \".\" or \"..\"\n"
     "Example: for %f in (*.txt) do type %f\n"},
    {"FREE",
     "Shows the total, used and free space of drives.\n"
     "Example: free c: d:\n"},
    {"GLOBAL",
     "Runs a command in the current directory and in every directory below it.\n"
     "  /H  hidden directories too  /I  go on after errors\n"
     "  /P  ask in each directory   /Q  do not show the directory names\n"
     "Example: global /i del *.bak\n"},
    {"GOSUB",
     "Calls a subroutine at a label of the batch file; RETURN comes back.\n"
     "Example: gosub cleanup\n"},
    {"GOTO",
     "Goes on at a label of the batch file.\n"
     "Example: goto done\n"},
    {"HELP",
     "Shows help on a command or topic; \"HELP SYSnnnn\" explains a system message.\n"
     "Example: help dir\n"},
    {"HISTORY",
     "Lists, clears or reads the command history.\n"
     "  /A   add a line to the history  /F  clear the history\n"
     "  /P   pause at each page         /R  read the history from a file\n"
     "Example: history /p\n"},
    {"IF",
     "Runs a command when a condition is true: EXIST name, ISDIR name, ISALIAS\n"
     "name, ISINTERNAL name, ISLABEL name, ERRORLEVEL n, \"a == b\" and the\n"
     "comparisons EQ NE LT LE GT GE; NOT turns a condition round, and .AND.,\n"
     ".OR. and .XOR. join conditions from left to right.\n"
     "Example: if exist build\\kesh echo built\n"},
    {"IFF",
     "Runs the lines up to ELSE, ELSEIFF or ENDIFF when a condition is true.\n"
     "Example: iff %errorlevel% == 0 then & echo ok & else & echo failed & endiff\n"},
    {"INKEY",
     "Waits for one key and stores it in a variable, with an optional prompt.\n"
     "  /C   clear waiting keys first     /D  digits only\n"
     "  /K\"keys\"  accept only these keys  /P  do not echo the key\n"
     "  /Wn  wait at most n seconds       /X  no line end after the key\n"
     "Example: inkey /k\"yn\" Go on (Y/N)? %%answer\n"},
    {"INPUT",
     "Reads a line into a variable, with an optional prompt.\n"
     "  /C   clear waiting keys first  /D  digits only\n"
     "  /E   edit the present value    /Ln longest input\n"
     "  /N   no input colours          /P  hide what is typed\n"
     "  /Wn  wait at most n seconds    /X  no line end\n"
     "Example: input Your name: %%name\n"},
    {"KEYBD",
     "Shows or sets the lock keys: /C Caps Lock, /N Num Lock, /S Scroll Lock,\n"
     "each followed by 0 (off) or 1 (on).\n"
     "Example: keybd /n1\n"},
    {"KEYS",
     "Turns the recording of typed keys ON or OFF, or LISTs the history.\n"
     "Example: keys list\n"},
    {"LIST",
     "Shows files in a full-screen viewer with search, hexadecimal mode and printing.\n"
     "  /A:  select by attributes   /H  strip the eighth bit\n"
     "  /S   show standard input    /W  wrap long lines\n"
     "  /X   hexadecimal mode\n"
     "Example: dir | list /s\n"},
    {"LOADBTM",
     "Turns the loading of the running batch file into memory ON or OFF.\n"
     "Example: loadbtm on\n"},
    {"LOG",
     "Turns the command log ON or OFF, writes text into it, or names its file.\n"
     "  /H   the history log instead   /W file  a new log file\n"
     "Example: log /w c:\\logs\\kesh.log\n"},
    {"MD",
     "Creates directories; /S creates the missing directories above it too.\n"
     "Example: md /s work\\2026\\reports\n"},
    {"MEMORY",
     "Shows the memory of the system and the sizes of the shell's lists.\n"
     "Example: memory\n"},
    {"MKDIR",
     "Creates directories (the same as MD); /S creates the missing parents too.\n"
     "Example: mkdir build\n"},
    {"MOVE",
     "Moves files and directory trees: by renaming on one drive, by copying and\n"
     "deleting across drives.\n"
     "  /A:  select by attributes   /C  only targets that exist and are older\n"
     "  /D   the target is a directory (asks to create it)\n"
     "  /H   hidden and system files too  /M  only files with the archive bit\n"
     "  /N   show what would be done  /P  ask before each file\n"
     "  /Q   quiet                    /R  ask before replacing a file\n"
     "  /S   subdirectories too       /T  show only the count\n"
     "  /U   only missing or older targets  /V  verify copies\n"
     "Example: move /s old\\*.* archive\\\n"},
    {"ON",
     "Names a command to run on Ctrl+C (BREAK), on an error (ERROR) or after an\n"
     "error message (ERRORMSG) in a batch file.\n"
     "Example: on error goto failed\n"},
    {"PATH",
     "Shows or sets the directories searched for programs.\n"
     "Example: path c:\\usr\\bin;c:\\bin\n"},
    {"PAUSE",
     "Shows a message and waits for a key.\n"
     "Example: pause Insert the disk and press a key\n"},
    {"POPD",
     "Changes back to the directory on top of the PUSHD stack; \"*\" clears the stack.\n"
     "Example: popd\n"},
    {"PROMPT",
     "Sets the prompt text; \"$p\" is the directory, \"$g\" a \">\", \"$d\" the date,\n"
     "\"$t\" the time.\n"
     "Example: prompt $p$g\n"},
    {"PUSHD",
     "Saves the current directory on a stack and changes to another one.\n"
     "Example: pushd c:\\tmp\n"},
    {"QUIT",
     "Ends the running batch file; an optional number becomes ErrorLevel.\n"
     "Example: quit 1\n"},
    {"RD",
     "Removes empty directories; wildcards are allowed.\n"
     "Example: rd build\\tmp\n"},
    {"REBOOT",
     "Restarts the machine after a question.\n"
     "  /S   shut down only, do not restart   /V  ask first\n"
     "Example: reboot /v\n"},
    {"REM",
     "A remark: the rest of the line is not run.\n"
     "Example: rem Build the tests\n"},
    {"REN",
     "Renames files and directories; wildcards edit the new names.\n"
     "  /A:  select by attributes   /N  show what would be done\n"
     "  /P   ask for each file      /Q  quiet\n"
     "  /S   directories too        /T  show only the count\n"
     "Example: ren *.txt *.bak\n"},
    {"RENAME",
     "Renames files and directories (the same as REN).\n"
     "Example: rename draft.txt final.txt\n"},
    {"RETURN",
     "Ends a subroutine started by GOSUB.\n"
     "Example: return\n"},
    {"RMDIR",
     "Removes empty directories (the same as RD).\n"
     "Example: rmdir old\n"},
    {"SCREEN",
     "Moves the cursor to a row and column and writes text there.\n"
     "Example: screen 10 20 Hello\n"},
    {"SCRPUT",
     "Writes text at a row and column in the colours given.\n"
     "Example: scrput 5 10 bright white on red Warning\n"},
    {"SELECT",
     "Lets you mark files in a full-screen list and runs a command for them:\n"
     "\"(...)\" runs it once per file, \"[...]\" once with all the names.\n"
     "  /A:  select by attributes   /O:  sort order\n"
     "  /D   no colours   /E  upper case   /L  lower case\n"
     "  /H   hide \".\" and \"..\"   /I  select by description\n"
     "  /Z   short-name layout\n"
     "Example: select copy (*.txt) a:\\\n"},
    {"SET",
     "Lists, sets or removes environment variables.\n"
     "  /P   pause at each screen page of the listing\n"
     "  /R   read variables from a file, one \"name=value\" per line\n"
     "Example: set include=c:\\src\\include\n"},
    {"SETDOS",
     "Shows or changes the shell's settings: /C command separator, /E escape\n"
     "character, /P parameter character, /I-name and /I+name to disable or enable a\n"
     "command, /X expansion features, /N no-clobber, /T line ends, and more.\n"
     "Example: setdos /i-tee\n"},
    {"SETLOCAL",
     "Saves the environment, aliases, drive and directory; ENDLOCAL puts them back.\n"
     "Example: setlocal\n"},
    {"SHIFT",
     "Moves the batch-file parameters one place to the left, or by n places.\n"
     "Example: shift\n"},
    {"START",
     "Starts a program in a new session or window.\n"
     "  \"title\"  window title   /B  stay in this window\n"
     "  /C   close the window when the program ends  /K  keep it open\n"
     "  /N   run the program itself, without a shell  /WAIT  wait for it\n"
     "Example: start \"Build\" /wait make\n"},
    {"TEE",
     "Copies standard input to standard output and to files.\n"
     "  /A   append to the files\n"
     "Example: dir | tee list.txt\n"},
    {"TEXT",
     "Writes the lines of the batch file that follow, up to ENDTEXT, as they stand.\n"
     "Example: text ... endtext\n"},
    {"TIME",
     "Shows the time and asks for a new one, or sets the time given.\n"
     "Example: time 14:30\n"},
    {"TIMER",
     "Starts and stops stopwatches.\n"
     "  /1 /2 /3  the stopwatch (1 by default)   /S  show the split time\n"
     "  ON   restart it   OFF  stop it\n"
     "Example: timer /2 on\n"},
    {"TYPE",
     "Writes the contents of files.\n"
     "  /A:  select by attributes   /L  number the lines\n"
     "  /P   pause at each page\n"
     "Example: type /l readme.txt\n"},
    {"UNALIAS",
     "Removes aliases; \"*\" removes them all.\n"
     "  /Q   no message for names that are not aliases\n"
     "Example: unalias ll\n"},
    {"UNSET",
     "Removes environment variables; \"*\" removes them all.\n"
     "  /Q   no message for names that are not set\n"
     "Example: unset tmp\n"},
    {"VER",
     "Shows the version of the shell and of the system; /R adds the revision.\n"
     "Example: ver /r\n"},
    {"VERIFY",
     "Turns checking of what COPY and MOVE write ON or OFF; alone it shows the state.\n"
     "Example: verify on\n"},
    {"VOL",
     "Shows the volume label and serial number of drives.\n"
     "Example: vol c:\n"},
    {"VSCRPUT",
     "Writes text downwards from a row and column in the colours given.\n"
     "Example: vscrput 2 40 yellow on black Vertical\n"},
    {"WINDOW",
     "Changes the window of this session: MIN, MAX, RESTORE, POS= position and\n"
     "size, or a new \"title\".\n"
     "Example: window \"Build shell\"\n"},
    {"Y",
     "Copies standard input and then the named files to standard output.\n"
     "Example: type header.txt | y body.txt\n"},
});
// clang-format on

constexpr bool SortedByName() {
  // Comparing neighbours is enough: if each name is less than the next, then by transitivity the
  // whole table is in order. Counting starts at 1 so that i - 1 is a valid index, and a table of
  // one row passes without a comparison. The test is written as "not less" instead of "greater" so
  // that equal names fail as well. With two DIR rows, "DIR" < "DIR" is false, its negation is true
  // and the check returns false. A duplicate has to be refused because the lookup stops at the
  // first of equal names, and the second text could not be reached.
  for (std::size_t i = 1; i < kHelpTexts.size(); ++i)
    if (!(kHelpTexts[i - 1].name < kHelpTexts[i].name)) return false;
  // Reached only when no pair failed, which gives the binary search what it needs: strictly rising
  // names, hence no duplicates. That is all it proves. It does not check that a name is in upper
  // case, that its text is filled in, or that a command of that name exists. A last row named
  // "zip", for example, would pass, since "z" has a higher code than "Y". HelpText("ZIP") would
  // then land on that row, find the names unequal and return nothing. Those points are left to
  // whoever edits the table.
  return true;
}
static_assert(SortedByName(), "help texts are sorted by command name");

}  // namespace

// Finds a command's text by binary search, then confirms the name. The caller must pass the name
// in upper case, as HELP does by running its word through TopicName first: "*dir/" becomes "DIR"
// there and is found. Passed as "dir" it would miss, because small letters have higher codes than
// the capitals in the table. The returned view points at a string literal, so it stays valid for
// the whole run and nobody frees it. An unknown name gives an empty view whose data() is null, so
// test empty() before using the characters.
std::string_view HelpText(std::string_view upperName) {
  // lower_bound gives the first row whose name is not less than the one wanted, halving the range
  // at each step, so fewer than a hundred rows take about seven comparisons. The comparison takes
  // a row on the left and a bare name on the right because lower_bound calls it in that order;
  // this saves building a dummy HelpEntry for the search. It must use the same "<" on names as
  // SortedByName, or the order proved while compiling would not be the order searched. The result
  // is a pointer into the table, not a copy of a row.
  const auto* found = std::lower_bound(kHelpTexts.begin(), kHelpTexts.end(), upperName,
                                       [](const HelpEntry& e, std::string_view n) { return e.name < n; });
  // lower_bound reports a position, not a match, so both tests are needed. "DI" stops at DIR, the
  // first name not less than it, and only the comparison of names turns that into a miss. An empty
  // name stops at "?" and is refused in the same way. "ZZZ" is greater than every name and gives
  // end(), which must not be dereferenced; that is why the end test stands first and && skips the
  // second. "DIR" stops at its own row, passes both tests and returns the text.
  return found != kHelpTexts.end() && found->name == upperName ? found->text : std::string_view();
}

}  // namespace kesh
