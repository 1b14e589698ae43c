/** Feeds events to a state machine from `initial`; the last state and every effect asked for, in order. */
export function runSteps<S, E, F>(step: (state: S, event: E) => { state: S; effects: F[] }, initial: S, events: E[]) {
  let state = initial;
  const effects: F[] = [];
  for (const event of events) {
    const next = step(state, event);
    state = next.state;
    effects.push(...next.effects);
  }
  return { state, effects };
}
