// Keeps the support library non-empty before any shared helper exists.
namespace orvex::testsupport {
int support_library_anchor = 0;
}
