# Sourced by the build scripts: compiler-cache settings that let a fresh clone
# in another folder reuse what an earlier build compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Room for the debug and test builds side by side, so one does not evict the other.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-16G}"
# Qt's test library hands every test source its folders as macros, used only
# by QFINDTESTDATA, which no test calls.
export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
