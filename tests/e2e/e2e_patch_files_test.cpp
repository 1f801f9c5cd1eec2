// End-to-end runs of tavlorn-patch on the files around it: new FILEs and
// their staged files, write and flush failures, large and piped dumps.
