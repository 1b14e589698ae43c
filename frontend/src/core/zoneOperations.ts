import type { EditorState, SilenceRange, SilenceTrimSettings, TimeRange, ZoneKind } from "./documentModel";
import { tightenSeconds } from "./pauseTightening";
import { applyTrimPass } from "./silenceTrim";
import type { StoreContext } from "./storeContext";
import { wordCutRange, type SoundLevels } from "./wordCut";
import { clampGlobalGainDb, clampSpeed, isValidZoneSpan, removeById, updateById, without } from "./zones";

const LIST_OF = { cut: "cutRanges", mute: "muteRanges", gain: "gainRanges", speed: "speedRanges" } as const;

/** Any of the four zone records, as the shared list helpers see them. */
type Zone = TimeRange & { trimGroupId?: string; gainDb?: number; speed?: number };

/** Cut, mute, gain and speed ranges, the global gain, and silence trim groups. */
export function zoneOperations(ctx: StoreContext) {
  /** The zone guard: finite times from 0, at least the minimum long, inside the media. */
  const guarded = (start: number, end: number) => isValidZoneSpan(start, end, ctx.get().duration);

  const zones = (kind: ZoneKind): Zone[] => ctx.get()[LIST_OF[kind]];
  const set = (kind: ZoneKind, list: Zone[]) => ctx.update({ [LIST_OF[kind]]: list } as Partial<EditorState>);

  function add(kind: ZoneKind, start: number, end: number, extra: Omit<Zone, keyof TimeRange>): void {
    if (guarded(start, end)) set(kind, [...zones(kind), { id: ctx.ids.zoneId(kind), start, end, ...extra }]);
  }

  const change = (kind: ZoneKind, id: string, edit: (zone: Zone) => Zone) => set(kind, updateById(zones(kind), id, edit));
  const bounds = (kind: ZoneKind) => (id: string, start: number, end: number) =>
    change(kind, id, (zone) => ({ ...zone, start, end }));
  const remove = (kind: ZoneKind) => (id: string) => set(kind, removeById(zones(kind), id));

  const addCutRange = (start: number, end: number, trimGroupId?: string): void =>
    add("cut", start, end, trimGroupId === undefined ? {} : { trimGroupId });

  const addMuteRange = (start: number, end: number): void => add("mute", start, end, {});
  const addGainRange = (start: number, end: number, gainDb: number): void => {
    // A gain that is not a number would reach the project file as null.
    if (Number.isFinite(gainDb)) add("gain", start, end, { gainDb });
  };
  const addSpeedRange = (start: number, end: number, speed: number): void => {
    if (Number.isFinite(speed)) add("speed", start, end, { speed: clampSpeed(speed) });
  };

  /** Deletes words first..last (valid indices, first ≤ last) as one cut, one undo step. */
  const deleteWordRange = (first: number, last: number): void => {
    const { words, waveform } = ctx.get();
    const { start, end } = wordCutRange(words, first, last, { tightenPausesSeconds: tightenSeconds(ctx.settings), levels: waveform });
    addCutRange(start, end);
  };

  return {
    addCutRange,
    addMuteRange,
    addGainRange,
    addSpeedRange,
    /** A zone of any kind, for views that act on the kind chosen by the user; `value` is a gain's dB or a speed's factor. */
    addZone(kind: ZoneKind, start: number, end: number, value: number): void {
      if (kind === "cut") addCutRange(start, end);
      else if (kind === "mute") addMuteRange(start, end);
      else if (kind === "gain") addGainRange(start, end, value);
      else addSpeedRange(start, end, value);
    },
    updateZoneBounds: (kind: ZoneKind, id: string, start: number, end: number): void => bounds(kind)(id, start, end),
    removeZone: (kind: ZoneKind, id: string): void => remove(kind)(id),

    updateCutRange: bounds("cut"),
    updateMuteRange: bounds("mute"),
    updateGainRangeBounds: bounds("gain"),
    updateSpeedRangeBounds: bounds("speed"),
    updateGainRange(id: string, gainDb: number): void {
      if (Number.isFinite(gainDb)) change("gain", id, (zone) => ({ ...zone, gainDb }));
    },
    updateSpeedRange(id: string, speed: number): void {
      if (Number.isFinite(speed)) change("speed", id, (zone) => ({ ...zone, speed: clampSpeed(speed) }));
    },

    removeCutRange: remove("cut"),
    removeMuteRange: remove("mute"),
    removeGainRange: remove("gain"),
    removeSpeedRange: remove("speed"),

    setGlobalGainDb(gainDb: number): void {
      ctx.update({ globalGainDb: clampGlobalGainDb(gainDb) });
    },

    /** Cuts the selected words as one range, then clears the selection even if the cut was refused. */
    deleteSelectedWords(): void {
      const { selectedWordIndices } = ctx.get();
      if (selectedWordIndices.length === 0) return;
      const sorted = [...selectedWordIndices].sort((a, b) => a - b);
      deleteWordRange(sorted[0], sorted[sorted.length - 1]);
      ctx.update({ selectedWordIndices: [] });
    },

    deleteWordRange,

    /** Keeps the open media's sound levels for placing joints; not part of the document. */
    setWaveform(waveform: SoundLevels | null): void {
      ctx.update({ waveform });
    },

    /**
     * Applies a silence pass as one update, so one undo reverts it. With the id of an
     * existing group the pass replaces that group's cuts; otherwise it makes a new group.
     */
    applySilenceTrimGroup(
      groupId: string | undefined,
      sourceRanges: SilenceRange[],
      settings: SilenceTrimSettings,
    ): { groupId: string; appliedCount: number } {
      const result = applyTrimPass(ctx.get(), { groupId, sourceRanges, settings }, new Date(ctx.now()).toISOString(), {
        groupId: () => ctx.ids.groupId(),
        cutId: () => ctx.ids.zoneId("cut"),
      });
      ctx.update({ cutRanges: result.cutRanges, silenceTrimGroups: result.silenceTrimGroups });
      return { groupId: result.groupId, appliedCount: result.appliedCount };
    },

    /** Removes a group and exactly the cuts it made, in one update. */
    removeSilenceTrimGroup(groupId: string): void {
      const { cutRanges, silenceTrimGroups } = ctx.get();
      ctx.update({
        cutRanges: without(cutRanges, (cut) => cut.trimGroupId === groupId),
        silenceTrimGroups: removeById(silenceTrimGroups, groupId),
      });
    },
  };
}
