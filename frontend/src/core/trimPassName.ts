/**
 * The name people see for a silence trim pass: "Pause trim 3" for the group "trimgrp_3". The
 * number is the group's own, so a pass keeps its name when an earlier one is removed; an id of
 * another form (from a hand-edited project) is shown as it is.
 */
export function trimPassName(groupId: string): string {
  const number = /^trimgrp_(\d+)$/.exec(groupId)?.[1];
  return number === undefined ? groupId : `Pause trim ${number}`;
}
