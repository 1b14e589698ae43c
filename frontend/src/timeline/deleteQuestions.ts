import { messages } from "../ui/messages";

/** Asks before a zone is deleted; resolves true to delete it. */
export const askToDeleteZone = () =>
  messages.ask({ title: "Delete this zone?", text: "It is removed from the timeline.", confirm: "Delete" });

/** Asks before a marker is deleted; resolves true to delete it. */
export const askToDeleteMarker = () =>
  messages.ask({ title: "Delete this marker?", text: "Its chapter is removed with it.", confirm: "Delete" });
