// The export run: the whole working life of the program.
#ifndef TERAZI_EXPORT_MUTFAKNOTGONDER_H_
#define TERAZI_EXPORT_MUTFAKNOTGONDER_H_

namespace terazi {

// Reads the POS settings, connects to the POS database, writes the scale file
// and the PLU list file into C:\aktar\ and tells the user. Returns the
// process exit status: 0 when both files were written, 1 otherwise.
int RunExport();

}  // namespace terazi

#endif  // TERAZI_EXPORT_MUTFAKNOTGONDER_H_
