// Fileselect: keeps or drops each fixed-length record of a file by the first
// of up to nine clauses that matches it, writing the survivors in their order
// after the header, to another file or back into the same one.
//
// params: "in,out,reclen,headerlen" (out empty: in place; '*' first: shared)
// clauses: "action,pos,size,type,op,key,..." where action is K (keep) or D
//   (drop), size 1..8, type CSS or CIS, op one of > = >= < != <=, and key
//   exactly size characters (it may hold commas and blanks). Records that
//   match no clause get the opposite of the last clause's action; with no
//   clause at all every record is kept.
//
// Every failure ends in the file error dialog under "Fileselect".
#pragma once

void Fileselect(const char* params, const char* clauses);
