// End-to-end runs of tavlorn-patch on dump texts: what each text writes, or
// the message with its line and column, and FILE untouched on a refusal.
